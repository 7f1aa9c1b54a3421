#pragma once

#include "model/wire/transfersizecache.h"
#include "model/wire/wirechoice.h"

// A file's figures as the server of `choice` sends them: each encoding's
// own slot holds what is sent in that encoding (for a server compressing
// on the fly, the figure of its level), so that whatever reads a figure by
// encoding reads what crosses the wire. A static server's are the figures
// as they are.
TransferSizes SentSizes(const TransferSizes &sizes, const WireChoice &choice);
