#!/usr/bin/env bash
# Checks that every layer includes only itself and the layers it depends on.
# A layer is a folder under src/ whose CMakeLists.txt calls
#   quillbay_layer(NAME DEPENDS lib...)
# and its files are the .h and .cpp files of that folder (not of its
# subfolders, which are layers of their own). An include spelled from src/
# ("scan/LogWalk.h") belongs to the layer whose folder holds the file. It is
# allowed when that layer is the including one or one the including layer
# depends on, directly or through its dependencies; anything else is an upward
# include (the other layer depends on this one) or an undeclared one. No file
# under src/ may include the test doubles (testing/).
#
#   tools/check-layers.sh [ROOT]     ROOT: the source tree, the repository by default
# Prints one line per fault and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
src=$root/src

declare -A folderOf    # library name -> folder under src/
declare -A dependsOf   # library name -> its declared libraries, blank-separated
declare -A nameOf      # folder -> library name

while IFS= read -r -d '' list; do
  call=$(tr '\n' ' ' <"$list" | grep -o 'quillbay_layer([^)]*)' || true)
  [[ -n $call ]] || continue
  read -r -a words <<<"$(sed -e 's/^quillbay_layer(//' -e 's/)$//' <<<"$call")"
  folder=${list#"$src"/}
  folder=${folder%/CMakeLists.txt}
  name=${words[0]}
  deps=""
  for word in "${words[@]:1}"; do
    [[ $word == DEPENDS ]] || deps+="$word "
  done
  folderOf[$name]=$folder
  nameOf[$folder]=$name
  dependsOf[$name]=$deps
done < <(find "$src" -name CMakeLists.txt -print0)

if ((${#nameOf[@]} == 0)); then
  echo "check-layers: no layer found under $src" >&2
  exit 1
fi

# reach NAME: the libraries NAME depends on, directly or through others.
reach() {
  local -A seen=()
  local queue=(${dependsOf[$1]:-}) next
  while ((${#queue[@]})); do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$next]:-} ]] && continue
    seen[$next]=1
    queue+=(${dependsOf[$next]:-})
  done
  echo "${!seen[@]}"
}

# includes FILE: what FILE includes in quotes, one a line.
includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

for folder in $(printf '%s\n' "${!nameOf[@]}" | sort); do
  name=${nameOf[$folder]}
  allowed=" $(reach "$name") "
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [[ -e $file ]] || continue
    shown="src/$folder/${file##*/}"
    while IFS= read -r included; do
      if [[ $included == testing/* ]]; then
        fault "$shown includes $included: the test doubles are for tests only"
        continue
      fi
      # The layer whose folder holds the included file, if any.
      target=${included%/*}
      [[ $included == */* && $target != "$folder" && -n ${nameOf[$target]:-} ]] || continue
      other=${nameOf[$target]}
      [[ $allowed == *" $other "* ]] && continue
      if [[ " $(reach "$other") " == *" $name "* ]]; then
        fault "$shown includes $included: an upward include ($other depends on $name)"
      else
        fault "$shown includes $included: $name does not declare $other among its DEPENDS"
      fi
    done < <(includes "$file")
  done
done

# The programs beside the layers may use any layer, never the doubles.
for file in "$src"/*.cpp; do
  [[ -e $file ]] || continue
  while IFS= read -r included; do
    [[ $included == testing/* ]] &&
      fault "src/${file##*/} includes $included: the test doubles are for tests only"
  done < <(includes "$file")
done

((faults == 0)) || exit 1
