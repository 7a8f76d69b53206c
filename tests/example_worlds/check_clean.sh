#!/bin/sh
# Every shipped world passes the pelk tool's check without a single finding:
#   check_clean.sh <pelk> <blueprint file>...
pelk=$1
shift
status=0
for file in "$@"; do
    out=$("$pelk" check --json "$file")
    code=$?
    if [ "$code" -ne 0 ] || [ "$out" != "[]" ]; then
        echo "$file: exit $code"
        "$pelk" check "$file"
        status=1
    fi
done
exit "$status"
