#!/bin/bash
# Try the Quorvel console without a board (see tools/demo.sh, which also starts the
# Zandrel console: bash tools/demo.sh zandrel).
exec bash "$(dirname "$0")/demo.sh" quorvel
