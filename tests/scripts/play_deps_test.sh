#!/usr/bin/env bash
# scripts/play and scripts/deps on machines set up in every way: a copy of both in a scratch
# checkout, run with a PATH of shims alone, so that no real apt-get, sudo or compiler is ever
# reached, and as a user other than root unless a case says so. The shims log what they are
# asked; the fake cmake "builds" a vantelo that only says it started.
# The shims' bodies are written in single quotes to expand when they run, not here.
# shellcheck disable=SC2016
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# The few real commands the two scripts use, and nothing else of /usr/bin.
basics=(bash env dirname mkdir cat sed sort grep flock nproc sleep rm rmdir touch ls chmod seq)

shim() {  # dir name body
  printf '#!/bin/bash\n%s\n' "$3" >"$1/$2"
  chmod +x "$1/$2"
}

# A checkout with its own shims. Words: the tools to offer (cxx cmake make pkg-config
# apt-get sudo), the pkg-config modules already there (pc:NAME), apt-get failing (apt-fails).
checkout() {
  local dir=$scratch/$1 word
  shift
  mkdir -p "$dir/repo/scripts" "$dir/bin" "$dir/state/pc"
  cp "$src/scripts/play" "$src/scripts/deps" "$dir/repo/scripts/"
  for word in "${basics[@]}"; do ln -s "$(command -v "$word")" "$dir/bin/$word"; done
  shim "$dir/bin" id '[ "$1" = -u ] && echo "${FAKE_UID:-1000}" || echo "uid=${FAKE_UID:-1000}"'
  for word in "$@"; do
    case "$word" in
      cxx) shim "$dir/bin" c++ 'exit 0' ;;
      make) shim "$dir/bin" make 'exit 0' ;;
      pkg-config) shim "$dir/bin" pkg-config '[ "$1" = --exists ] && [ -e "$STATE/pc/$2" ]' ;;
      pc:*) touch "$dir/state/pc/${word#pc:}" ;;
      # Configuring and building: a folder that only one may hold at a time shows any overlap.
      cmake) shim "$dir/bin" cmake '
echo "cmake $*" >>"$STATE/calls"
mkdir "$STATE/busy" 2>/dev/null || echo "cmake $*" >>"$STATE/overlap"
sleep 0.3
if [ "$1" = --build ]; then
  printf "#!/bin/bash\n%s\n" "$GAME" >"$2/vantelo"
  chmod +x "$2/vantelo"
fi
rmdir "$STATE/busy" 2>/dev/null
exit 0' ;;
      # Installing brings the modules and tools of the packages asked for.
      apt-get) shim "$dir/bin" apt-get '
echo "apt-get $*" >>"$STATE/calls"
[ -e "$STATE/apt-fails" ] && exit 100
[ "$1" = install ] || exit 0
for p in "$@"; do
  case "$p" in
    libasound2-dev) touch "$STATE/pc/alsa" ;;
    libncurses-dev) touch "$STATE/pc/ncursesw" ;;
  esac
done
exit 0' ;;
      apt-fails) touch "$dir/state/apt-fails" ;;
      sudo) shim "$dir/bin" sudo 'echo "sudo $*" >>"$STATE/calls"; FAKE_UID=0 exec env "$@"' ;;
      *) echo "checkout: unknown word $word" >&2; exit 2 ;;
    esac
  done
  touch "$dir/state/calls"
}

# dir script args...: runs it in that checkout; sets out, status.
run() {
  local dir=$scratch/$1
  shift
  out=$(cd "$dir/repo" && env -i PATH="$dir/bin" HOME="$dir" STATE="$dir/state" FAKE_UID="${uid:-1000}" \
        GAME="${game:-echo vantelo started}" "$@" 2>&1 </dev/null)
  status=$?
}

fail() {
  echo "FAILED: $case: $*"
  echo "--- output"
  echo "$out"
  echo "--- calls"
  cat "$scratch/$case/state/calls"
  failures=$((failures + 1))
}

# ---- scripts/play: case | uid | what the machine has | status | in the output | calls
cases=(
  "all here without sudo or apt-get|1000|cxx cmake make pkg-config pc:ncursesw pc:alsa|0|vantelo started|"
  "ALSA missing, apt-get here but no sudo|1000|cxx cmake make pkg-config pc:ncursesw apt-get|69|  apt-get install --no-install-recommends libasound2-dev|"
  "compiler and cmake missing, no apt-get|1000|make pkg-config pc:ncursesw pc:alsa sudo|69|  apt-get install --no-install-recommends cmake g++|"
  "pkg-config missing, nothing tells the libraries are there|1000|cxx cmake make|69|apt-get install --no-install-recommends libasound2-dev libncurses-dev pkg-config|"
  "root installs what is missing|0|cxx cmake make pkg-config pc:ncursesw apt-get|0|vantelo started|apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 libasound2-dev"
  "a user with sudo installs through it|1000|cxx cmake make pkg-config apt-get sudo|0|vantelo started|sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 libasound2-dev libncurses-dev"
  "apt-get fails|0|cxx cmake make pkg-config pc:ncursesw apt-get apt-fails|69|(apt-get install failed)|apt-get update -qq"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case uid has want_status want_out want_call <<<"$row"
  # shellcheck disable=SC2086
  checkout "$case" $has
  run "$case" scripts/play
  calls=$(cat "$scratch/$case/state/calls")
  if [ "$status" -ne "$want_status" ]; then
    fail "status $status, expected $want_status"
  elif ! grep -qF -- "$want_out" <<<"$out"; then
    fail "the output lacks: $want_out"
  elif [ -n "$want_call" ] && ! grep -qxF -- "$want_call" <<<"$calls"; then
    fail "no call: $want_call"
  elif [ "$want_status" -eq 69 ] && ! grep -qF "cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release" <<<"$out"; then
    fail "no build by hand in the advice"
  elif [ "$want_status" -eq 69 ] && grep -q '^cmake' <<<"$calls"; then
    fail "it built although something was missing"
  elif [ "$uid" != 0 ] && [[ "$has" != *sudo* ]] && grep -q '^apt-get' <<<"$calls"; then
    fail "apt-get ran for a user who cannot use it"
  else
    echo "passed: $case"
  fi
done
unset uid

# ---- scripts/deps alone: a group it does not know
case="unknown group"
checkout "$case" cxx cmake make pkg-config pc:ncursesw pc:alsa
run "$case" scripts/deps play nonsense
if [ "$status" -ne 2 ] || ! grep -qF "unknown group 'nonsense'" <<<"$out"; then
  fail "status $status"
else
  echo "passed: $case"
fi

# ---- two scripts/play at once in a fresh checkout: the builds take turns, while the two
# games run together (each waits, a bounded while, for the other to have started).
case="two at once"
checkout "$case" cxx cmake make pkg-config pc:ncursesw pc:alsa
game='touch "$STATE/game.$$"
for i in $(seq 100); do [ "$(ls "$STATE" | grep -c "^game\.")" -ge 2 ] && { echo vantelo started; exit 0; }; sleep 0.1; done
echo "alone: the other never started"; exit 3'
(run "$case" scripts/play; echo "$out" >"$scratch/first.out"; exit "$status") &
first=$!
run "$case" scripts/play
second=$status
wait "$first"
first=$?
out="first: $(cat "$scratch/first.out")
second: $out"
if [ -e "$scratch/$case/state/overlap" ]; then
  fail "two cmake ran at once in the same folder: $(cat "$scratch/$case/state/overlap")"
elif [ "$first" -ne 0 ] || [ "$second" -ne 0 ]; then
  fail "status $first and $second"
else
  echo "passed: $case"
fi

[ "$failures" -eq 0 ]
