#pragma once

#include <string_view>
#include <vector>

#include "model/wire/contentencoding.h"
#include "model/wire/wiretotals.h"

// Precompressed siblings: app.js beside app.js.gz, app.js.br and
// app.js.zst, as build tools write them for servers with static
// compression (nginx's gzip_static and brotli_static, Apache's
// MultiViews, Caddy's precompressed). A browser requests app.js once; the
// server sends the sibling of the encoding it accepts, or compresses
// app.js itself where there is none. So a sibling whose file is in the
// same selection is no request of its own and sends nothing, and its file
// sends the sibling's length in the sibling's encoding: known at once,
// nothing to compress. A sibling without its file is an ordinary file.

// The encoding a sibling's name gives (".gz" gzip, ".br" Brotli, ".zst"
// zstd), Raw for any other name.
ContentEncoding SiblingEncoding(std::string_view path);
// The file a sibling's name belongs to ("app.js" for "app.js.br"), empty
// for a name that is no sibling's; a sibling of a sibling is none.
std::string_view SiblingStem(std::string_view path);
// The suffix of a file's sibling in `encoding` (".br"); empty for Raw.
std::string_view SiblingSuffix(ContentEncoding encoding);

// For the paths of one selection (in the file system's spelling): for each
// the index of the file it is a sibling of, -1 for none.
std::vector<int> PrecompressedOwners(const std::vector<std::string_view> &paths);

// The rows of that selection in one encoding, as WireRowOf gave them
// (same order as the paths), with the siblings' rule applied.
void ApplyPrecompressed(std::vector<WireRow> &rows, const std::vector<int> &owners,
                        const std::vector<std::string_view> &paths, ContentEncoding encoding);
