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
flags="-std=c++20 -gline-tables-only -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -pthread"
# Compile the pieces side by side; the JSON library makes each one slow.
pids=""
for f in commands/fuzz/args_fuzz commands/args commands/dispatcher commands/worker_pool commands/utf8 lib/path_text; do
  o="$work/$(basename "$f").o"
  # shellcheck disable=SC2086
  "$cxx" $flags -I"$src" -I"$c" -c "$src/$f.cc" -o "$o" &
  pids="$pids $!"
done
for p in $pids; do wait "$p"; done
# shellcheck disable=SC2086
"$cxx" $flags "$work/args_fuzz.o" "$work/args.o" "$work/dispatcher.o" "$work/worker_pool.o" "$work/utf8.o" \
  "$work/path_text.o" -o "$work/args_fuzz"
# libFuzzer exits non-zero on any finding; keep its status, show only the end.
status=0
"$work/args_fuzz" -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=4096 "$work/corpus" \
  > "$work/fuzz.log" 2>&1 || status=$?
tail -n 20 "$work/fuzz.log"
exit "$status"
