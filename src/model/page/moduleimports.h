#pragma once

#include <string_view>
#include <vector>

#include "model/page/pagereference.h"

// The modules a JavaScript module imports statically, which a browser
// fetches before it runs the module: `import … from "x"`, `import "x"`,
// `export … from "x"`, at the module's top level. Dynamic import(), run
// only when the code runs, is not followed; nor are bare names ("lodash"),
// which need an import map.
//
// A light reading, not a parser: comments, strings, template literals and
// regular expression literals are skipped (a "/" starts a regular
// expression where an operand is expected, the usual rule of thumb), and
// braces are counted to tell the top level.
void ScanModuleImports(std::string_view script, std::vector<PageReference> &references);
