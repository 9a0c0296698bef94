#!/usr/bin/env bash
# scripts/system-onnxruntime against an apt that offers ONNX Runtime's
# development package older than the pinned build (Debian 13), as new or
# newer, one that knows it but has no candidate (Ubuntu 22.04, Debian 12), one
# that has never heard of it, and a system without apt.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A fake apt-cache that prints the policy given in $1 for the package.
fake_apt() {
    mkdir -p "$work/bin"
    cat >"$work/bin/apt-cache" <<FAKE
#!/bin/sh
[ "\$1" = policy ] && [ "\$2" = libonnxruntime-dev ] || exit 100
printf '%b' '$1'
FAKE
    chmod +x "$work/bin/apt-cache"
}

failures=0
pinned=1.32.0
check() { # name expected(yes|no) [policy text | --without-apt]
    local name=$1 expected=$2 answer path
    rm -rf "$work/bin"
    if [ "${3:-}" = --without-apt ]; then
        mkdir -p "$work/bin"
        for tool in bash sed head env dpkg; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
        path=$work/bin
    else
        fake_apt "$3"
        path=$work/bin:$PATH
    fi
    if PATH=$path "$root/scripts/system-onnxruntime" "$pinned"; then answer=yes; else answer=no; fi
    if [ "$answer" != "$expected" ]; then
        echo "FAILED: $name: answered $answer, expected $expected"
        failures=$((failures + 1))
    fi
}

check "Debian 13 offers an older one" no \
    'libonnxruntime-dev:\n  Installed: (none)\n  Candidate: 1.21.0+dfsg-1\n  Version table:\n     1.21.0+dfsg-1 500\n'
check "an older one installed already" no \
    'libonnxruntime-dev:\n  Installed: 1.21.0+dfsg-1\n  Candidate: 1.21.0+dfsg-1\n'
check "the pinned version packaged" yes \
    'libonnxruntime-dev:\n  Installed: (none)\n  Candidate: 1.32.0+dfsg-1\n'
check "a newer one installed already" yes \
    'libonnxruntime-dev:\n  Installed: 1.33.1+dfsg-2\n  Candidate: 1.33.1+dfsg-2\n'
check "a release candidate of the pinned version" no \
    'libonnxruntime-dev:\n  Installed: (none)\n  Candidate: 1.32.0~rc1-1\n'
check "known without a candidate" no 'libonnxruntime-dev:\n  Installed: (none)\n  Candidate: (none)\n  Version table:\n'
check "unknown to apt" no ''
check "no apt at all" no --without-apt
[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
