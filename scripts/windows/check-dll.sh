#!/usr/bin/env bash
# Checks a Windows VST3 module with objdump -p: it must export exactly
# GetPluginFactory, InitDll and ExitDll, and import only DLLs that ship with
# Windows (no MinGW runtime DLLs beside it: libstdc++, libgcc and winpthread
# are linked statically).
set -euo pipefail
dll="$1"
dump=$(x86_64-w64-mingw32-objdump -p "$dll")

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^[ \t]*\[ *[0-9]+\]/ {print $NF; next} t {t=0}' <<<"$dump" | sort | tr '\n' ' ')
expected="ExitDll GetPluginFactory InitDll "
if [ "$exports" != "$expected" ]; then
  echo "check-dll: exports are '$exports', expected '$expected'" >&2
  exit 1
fi

# DLLs that are part of Windows 10 (the plug-in's platform).
system_dlls=" $(tr '\n' ' ' <<<"advapi32.dll comctl32.dll comdlg32.dll d2d1.dll d3d11.dll dbghelp.dll dcomp.dll dwmapi.dll
 dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll rpcrt4.dll
 shell32.dll shlwapi.dll user32.dll version.dll winmm.dll wininet.dll ws2_32.dll iphlpapi.dll
 msimg32.dll uxtheme.dll setupapi.dll netapi32.dll") "
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump" | sort -u)
bad=""
for d in $imports; do
  case "$system_dlls" in *" $d "*) ;; *) bad="$bad $d" ;; esac
done
if [ -n "$bad" ]; then
  echo "check-dll: imports DLLs that are not Windows system DLLs:$bad" >&2
  exit 1
fi
echo "check-dll: exports: $exports"
echo "check-dll: imports:" $imports
