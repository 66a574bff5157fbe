#!/bin/sh
# Runs a Windows program under Wine with drive D: standing for the working
# directory, so that "d:\kur.c" and names typed as d:\... are found where a
# test looks for them. The test runs must come one at a time.
set -e
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix whose drive D: is to move}"
ln -sfn "$PWD" "$WINEPREFIX/dosdevices/d:"
exec "${TEXTAN_WINE:-/usr/lib/wine/wine64}" "$@"
