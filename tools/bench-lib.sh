# The figures of tools/bench*.sh, sourced by them: each takes the values of the
# rounds as arguments and prints one number.

# The middle value.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# (slowest - fastest) / median.
spread() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f", (v[NR] - v[1]) / v[int((NR + 1) / 2)] }'
}
# a / b, to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
