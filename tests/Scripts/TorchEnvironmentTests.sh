#!/usr/bin/env bash
# The recognition network's converter (scripts/real-model) and the local model
# server (scripts/local-model-server) share one torch environment: it is made
# once, holds both tools' requirements, and is made again only when one of
# them changes. A fake Python stands in for the interpreter and pip.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fake logs every call as "interpreter arguments..." and makes a virtual
# environment (bin/python, a copy of itself, and bin/pip) when asked for one.
mkdir -p "$work/bin"
cat >"$work/bin/python" <<FAKE
#!/usr/bin/env bash
echo "\$0 \$*" >>"$work/calls"
if [ "\$1" = -m ] && [ "\$2" = venv ]; then
    mkdir -p "\$3/bin" && cp "\$0" "\$3/bin/python" && cp "\$0" "\$3/bin/pip"
fi
exit 0
FAKE
chmod +x "$work/bin/python"
export PYTHON=$work/bin/python XDG_CACHE_HOME=$work/cache
venv=$work/cache/tessivar/torch-venv

# Copies of the tools' requirement files, so that a change can be made.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tools"
cp "$root"/scripts/{torch-environment,real-model,local-model-server} "$tree/scripts/"
cp -r "$root/tools/parakeet-export" "$root/tools/local-model-server" "$tree/tools/"

failures=0
expect() { # name condition...
    local name=$1
    shift
    if ! "$@"; then
        echo "FAILED: $name"
        failures=$((failures + 1))
    fi
}
installs() { grep -c -- "-m pip install" "$work/calls" || true; }
environments() { grep -c -- "-m venv $venv\$" "$work/calls" || true; }

server=$("$tree/scripts/local-model-server" --install-only)
expect "the server runs in the shared environment" [ "$server" = "$venv/bin/python" ]
expect "one install with both tools' requirements" grep -q -- \
    "-m pip install -r $tree/tools/parakeet-export/requirements.txt -r $tree/tools/local-model-server/requirements.txt" \
    "$work/calls"

if [ -d /usr/share/pocketsphinx/test/data/librivox ]; then
    "$tree/scripts/real-model" --output "$work/graphs" >/dev/null
    expect "the converter runs in the same environment" grep -q "^$venv/bin/python $tree/tools/parakeet-export/export.py" \
        "$work/calls"
fi
expect "the environment was made once" [ "$(environments)" = 1 ]
expect "and installed once" [ "$(installs)" = 1 ]

echo "# a new pin" >>"$tree/tools/local-model-server/requirements.txt"
"$tree/scripts/torch-environment" >/dev/null
expect "a changed requirement installs again" [ "$(installs)" = 2 ]
expect "in the same environment" [ "$(environments)" = 1 ]

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
