#!/bin/sh
# Builds the form decoder's fuzz target with clang and runs it for SECONDS.
# usage: run_form_fuzz.sh CLANGXX SRC_DIR WORK_DIR SECONDS
set -eu
cxx="$1"; src="$2"; work="$3"; seconds="$4"
mkdir -p "$work/corpus"
for seed in 'window=main&on=toolbar&on=theme-night' 'p=%2Fa%2Fb.md&p=%2Fc%2Fd.md' '"a%2Db"' '%E2%8C%98+x%' '=&&=%zz%C3'; do
  printf '%s' "$seed" > "$work/corpus/$(printf '%s' "$seed" | cksum | cut -d' ' -f1)"
done
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src/menu/tests/form_fuzz.cc" "$src/menu/form.cc" -o "$work/form_fuzz"
# libFuzzer exits non-zero on any finding; keep its status, show only the end.
status=0
"$work/form_fuzz" -max_total_time="$seconds" -rss_limit_mb=1024 "$work/corpus" > "$work/fuzz.log" 2>&1 || status=$?
tail -n 20 "$work/fuzz.log"
exit "$status"
