#!/usr/bin/env bash
# The layers hold by construction: the model, the services and the report
# include no widget header, the model nothing from services or ui, the
# services nothing from ui, the report only model and services headers of
# the program's own, the windows the report only where the list is saved
# as its CSV, and the About and comparison windows nothing of the main
# window.
#   check_layers.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -u
src=$1/src
widgets=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

includes() { # FILES... -> "file:header" per include line
    grep -H -E '^\s*#\s*include\s*[<"]' "$@" 2>/dev/null |
        sed -E 's/^([^:]*):\s*#\s*include\s*[<"]([^>"]*)[>"].*/\1:\2/'
}

while IFS=: read -r file header; do
    case "$header" in
        QtWidgets/*) fail "$file includes $header" ;;
        */*) ;;
        *) [ -e "$widgets/$header" ] && fail "$file includes the widget header $header" ;;
    esac
done < <(includes "$src"/model/* "$src"/services/* "$src"/report/*)

while IFS=: read -r file header; do
    case "$header" in services/* | ui/*) fail "$file (model) includes $header" ;; esac
done < <(includes "$src"/model/*)

while IFS=: read -r file header; do
    case "$header" in ui/*) fail "$file (services) includes $header" ;; esac
done < <(includes "$src"/services/*)

while IFS=: read -r file header; do
    case "$header" in
        model/* | services/* | report/*) ;;
        */*) [ -d "$src/${header%%/*}" ] && fail "$file (report) includes $header" ;;
    esac
done < <(includes "$src"/report/*)

while IFS=: read -r file header; do
    case "$file:$header" in
        */ui/main/listexport.cpp:report/*) ;;
        *:report/*) fail "$file (windows) includes $header" ;;
    esac
done < <(includes "$src"/ui/*.* "$src"/ui/*/*)

while IFS=: read -r file header; do
    case "$header" in ui/main/*) fail "$file (About window) includes $header" ;; esac
done < <(includes "$src"/ui/about/*)

while IFS=: read -r file header; do
    case "$header" in ui/main/*) fail "$file (comparison window) includes $header" ;; esac
done < <(includes "$src"/ui/compare/*)

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: model, services, report, the About and the comparison window keep to their layers"
