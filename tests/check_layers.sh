#!/usr/bin/env bash
# The layers hold by construction: every source file below src/, at any
# depth, may include only what its layer and its domain may use.
#
#   model      Qt Core only, and no Qt item model (the list is a plain
#              type; only the window adapts it for its views); its
#              domains use only those listed below
#   services   no widgets, nothing of the windows
#   report     no widgets, no Qt item model; the program's own headers
#              only from model, services and report
#   ui         the report only where the list is saved as its CSV; the
#              About and comparison windows nothing of the main window,
#              the page view nothing of either window
#
#   check_layers.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -u
src=$1/src
widgets=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -d "$src" ] || { echo "FAIL: no source folder $src"; exit 1; }
[ -d "$widgets" ] || { echo "FAIL: no widget headers in $widgets"; exit 1; }

# What the model's domains may use of the model besides themselves; common
# (what went wrong, shared texts) is for every domain and uses none.
declare -A domainUses=(
    [common]=""
    [figures]="common"
    [files]="common"
    [list]="common figures files"
    [intake]="common figures files list"
    [wire]="common figures files"
    [page]="common figures files wire"
)

sources() { # FOLDER -> every C++ file below it, at any depth
    find "$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort
}

includes() { # FILES... -> "file:header" per include line
    [ $# -gt 0 ] || return 0
    local out status
    out=$(grep -H -E '^\s*#\s*include\s*[<"]' "$@")
    status=$?
    # 1: no include at all; 2: a file could not be read, which must not
    # pass as "no include".
    if [ "$status" -gt 1 ]; then
        fail "grep could not read the sources"
        return 0
    fi
    [ -n "$out" ] && sed -E 's/^([^:]*):\s*#\s*include\s*[<"]([^>"]*)[>"].*/\1:\2/' <<<"$out"
}

read_layer() { # NAME -> the layer's files into the array "files"
    mapfile -t files < <(sources "$src/$1")
    if [ "${#files[@]}" -eq 0 ]; then
        fail "the layer $1 has no sources: nothing would be checked"
    fi
    checked=$((checked + ${#files[@]}))
}

checked=0
read_layer model
model=("${files[@]}")
read_layer services
services=("${files[@]}")
read_layer report
report=("${files[@]}")
read_layer ui
ui=("${files[@]}")

lines=0
while IFS=: read -r file header; do
    lines=$((lines + 1))
    case "$header" in
        QtWidgets/*) fail "$file includes $header" ;;
        */*) ;;
        *) [ -e "$widgets/$header" ] && fail "$file includes the widget header $header" ;;
    esac
done < <(includes "${model[@]}" "${services[@]}" "${report[@]}")
[ "$lines" -gt 0 ] || fail "no include line read from model, services and report"

while IFS=: read -r file header; do
    case "${header##*/}" in
        QAbstractItemModel | QAbstractTableModel | QAbstractListModel | QModelIndex \
            | QPersistentModelIndex | QItemSelectionModel | QSortFilterProxyModel \
            | QStandardItemModel | qabstractitemmodel.h | qitemselectionmodel.h)
            fail "$file includes the item-model header $header" ;;
    esac
done < <(includes "${model[@]}" "${report[@]}")

while IFS=: read -r file header; do
    case "$header" in services/* | ui/* | report/*) fail "$file (model) includes $header" ;; esac
    domain=${file#"$src"/model/}
    case "$domain" in
        */*) domain=${domain%%/*} ;;
        *) fail "$file lies in the model but in none of its domains"; continue ;;
    esac
    if [ -z "${domainUses[$domain]+known}" ]; then
        fail "$file lies in model/$domain, which is no known domain of the model"
        continue
    fi
    case "$header" in
        model/*/*)
            used=${header#model/}
            used=${used%%/*}
            [ "$used" = "$domain" ] && continue
            case " ${domainUses[$domain]} " in
                *" $used "*) ;;
                *) fail "$file (model/$domain) includes $header: $domain may use only ${domainUses[$domain]:-itself}" ;;
            esac
            ;;
        model/*) fail "$file includes $header, which lies in none of the model's domains" ;;
    esac
done < <(includes "${model[@]}")

while IFS=: read -r file header; do
    case "$header" in ui/* | report/*) fail "$file (services) includes $header" ;; esac
done < <(includes "${services[@]}")

while IFS=: read -r file header; do
    case "$header" in
        model/* | services/* | report/*) ;;
        */*) [ -d "$src/${header%%/*}" ] && fail "$file (report) includes $header" ;;
    esac
done < <(includes "${report[@]}")

while IFS=: read -r file header; do
    case "$file:$header" in
        */ui/main/listexport.cpp:report/*) ;;
        *:report/*) fail "$file (windows) includes $header" ;;
    esac
    case "$file:$header" in
        */ui/about/*:ui/main/*) fail "$file (About window) includes $header" ;;
        */ui/compare/*:ui/main/*) fail "$file (comparison window) includes $header" ;;
        */ui/page/*:ui/main/* | */ui/page/*:ui/compare/*) fail "$file (page view) includes $header" ;;
    esac
done < <(includes "${ui[@]}")

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: $checked files keep to their layers and the model's domains"
