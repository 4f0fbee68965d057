#!/bin/sh
# Builds the argument decoder's fuzz target with clang and runs it for SECONDS.
# usage: run_args_fuzz.sh CLANGXX SRC_DIR WORK_DIR SECONDS
set -eu
cxx="$1"; src="$2"; work="$3"; seconds="$4"
mkdir -p "$work/corpus"
# A seed is a command-shape byte (octal escape) and the argument text.
seed() { { printf "$2"; printf '%s' "$3"; } > "$work/corpus/$1"; }
seed a '\000' '{"path":"/tmp/x","bytes":[0,1,255]}'
seed b '\001' '{"path":"/","hidden":true,"extensions":["md","txt"]}'
seed c '\002' '{"path":null,"fresh":true,"extra":{"a":[1,2,{}]}}'
seed d '\003' '{"url":"https://a.example/","x":1,"y":2.5,"width":-1e3,"height":0}'
seed e '\000' '{"path":"\u00e9\ud83d\ude00","bytes":[256,-1,1.5]}'
seed f '\004' '[]'
c="$src/commands"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -pthread \
  -I"$src" -I"$c" "$c/fuzz/args_fuzz.cc" "$c/args.cc" "$c/dispatcher.cc" "$c/worker_pool.cc" "$c/utf8.cc" \
  -o "$work/args_fuzz"
# libFuzzer exits non-zero on any finding; keep its status, show only the end.
status=0
"$work/args_fuzz" -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=4096 "$work/corpus" \
  > "$work/fuzz.log" 2>&1 || status=$?
tail -n 20 "$work/fuzz.log"
exit "$status"
