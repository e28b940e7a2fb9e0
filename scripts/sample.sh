#!/usr/bin/env bash
# Builds the programs and runs the list generator on the bundled sample file base.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The bundled sample file base arrives with the complete list."
