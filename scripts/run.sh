#!/usr/bin/env bash
# Installs what is missing, builds, installs the VST3 module where Linux hosts look for it
# (~/.vst3) and starts the Standalone instrument.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh

artefacts="build/Sprax_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/KRELIX Sprax.vst3"
cp -R "$artefacts/VST3/KRELIX Sprax.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/KRELIX Sprax.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the Standalone app on; start it later with:"
    echo "    \"$artefacts/Standalone/KRELIX Sprax\""
    exit 0
fi
exec "$artefacts/Standalone/KRELIX Sprax"
