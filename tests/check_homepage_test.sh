#!/usr/bin/env bash
# scripts/check-homepage on a table of addresses: what it lets through and what it refuses.
set -uo pipefail
check="$1"
failures=0
while read -r expected address; do
  [ -n "$expected" ] || continue
  if "$check" "$address" 2>/dev/null; then got=pass; else got=refuse; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$address' should $expected, did $got"
    failures=$((failures + 1))
  fi
done <<'TABLE'
pass   https://kelvaro.cn/
pass   http://www.kelvaro.com.cn/help.html
pass   https://example.org.cn/
pass   https://myexample.com/
pass   https://testing.cn/
refuse https://kelvaro.example/
refuse https://example.com/
refuse https://EXAMPLE.COM./help
refuse http://www.example.net:8080/x
refuse https://user@docs.example.org/?q=1
refuse https://kelvaro.test/
refuse https://kelvaro.invalid#top
refuse http://localhost/
refuse http://app.localhost:3000/
refuse https://
TABLE
"$check" "" || { echo "FAIL: the empty address should pass"; failures=$((failures + 1)); }
[ "$failures" = 0 ] && echo "check-homepage: all addresses as expected"
exit "$failures"
