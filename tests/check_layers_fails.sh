#!/usr/bin/env bash
# The layer check must fail where it should: on a copy of the sources it
# passes, and each planted wrong include, two folders below its layer,
# makes it fail with the rule that was broken. A check that read nothing
# would pass everything; so would one that looked only one folder deep.
#   check_layers_fails.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$1
widgets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -r "$root/src" "$work/tree/src"
}

fresh
if ! out=$(bash "$here/check_layers.sh" "$work/tree" "$widgets"); then
    echo "FAIL: the unchanged copy does not pass:"
    echo "$out"
    failures=$((failures + 1))
fi

# FILE (below src/) | LINE | what the message must name
plants=(
    'model/list/deep/er/planted.h|#include "ui/main/form1.h"|(model) includes ui/main/form1.h'
    'model/wire/deep/er/planted.h|#include "model/list/rowstore.h"|wire may use only common figures files'
    'model/files/deep/er/planted.cpp|#include "model/figures/format.h"|files may use only common'
    'model/common/deep/er/planted.h|#include "model/files/nativepath.h"|common may use only itself'
    'model/page/deep/er/planted.h|#include "model/list/filelist.h"|page may use only common figures files wire'
    'model/page/deep/er/planted.cpp|#include "model/intake/dropintake.h"|page may use only common figures files wire'
    'model/loose/er/planted.h|#include <cstdint>|no known domain'
    'services/deep/er/planted.h|#include <QPushButton>|widget header QPushButton'
    'report/ci/deep/er/planted.cpp|#include <QtWidgets/QWidget>|includes QtWidgets/QWidget'
    'report/ci/deep/er/planted.h|#include "ui/messages.h"|(report) includes ui/messages.h'
    'report/output/deep/er/planted.h|#include <QAbstractItemModel>|item-model header QAbstractItemModel'
    'model/list/deep/er/planted.h|#include <QtCore/qabstractitemmodel.h>|item-model header QtCore/qabstractitemmodel.h'
    'ui/compare/deep/er/planted.h|#include "ui/main/form1.h"|(comparison window) includes ui/main/form1.h'
    'ui/main/deep/er/planted.cpp|#include "report/report.h"|(windows) includes report/report.h'
)
for plant in "${plants[@]}"; do
    IFS='|' read -r file line expected <<<"$plant"
    fresh
    mkdir -p "$work/tree/src/$(dirname "$file")"
    printf '#pragma once\n%s\n' "$line" >"$work/tree/src/$file"
    if out=$(bash "$here/check_layers.sh" "$work/tree" "$widgets"); then
        echo "FAIL: src/$file with $line passes"
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected" <<<"$out"; then
        echo "FAIL: src/$file with $line fails without naming \"$expected\":"
        echo "$out"
        failures=$((failures + 1))
    fi
done

# A layer without sources is nothing checked, not a pass.
fresh
rm -rf "$work/tree/src/report"
mkdir "$work/tree/src/report"
if bash "$here/check_layers.sh" "$work/tree" "$widgets" >/dev/null; then
    echo "FAIL: an empty report layer passes"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: the layer check fails on each planted include and on an empty layer"
