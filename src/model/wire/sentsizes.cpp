/*
 * For on-the-fly servers, overwrites each encoding's slot with the figure of the level the choice
 * sends.
 */
#include "model/wire/sentsizes.h"

TransferSizes SentSizes(const TransferSizes &sizes, const WireChoice &choice)
{
    if (choice.server == ServerMode::Static)
        return sizes;
    TransferSizes sent = sizes;
    for (ContentEncoding encoding : kCompressions)
        sent.bytes[size_t(EncodingIndex(encoding))] = sizes.of(choice.sent(encoding));
    return sent;
}
