#!/usr/bin/env bash
# check_includes.sh SOURCE_DIR: the layers' include rule. Each folder may
# include only folders below it; the simulation's folders no SDL, GL or ImGui.
# Prints every include that breaks the rule and fails if there is one.
set -euo pipefail
cd "$1"
status=0
# folder: the project folders and library headers it must not include
check() {
  local folder=$1 forbidden=$2
  local found
  found=$(grep -HnE "^#include [<\"]($forbidden)[/.]" "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
  if [ -n "$found" ]; then
    echo "$folder/ includes what lies above it:"
    echo "$found"
    status=1
  fi
}
outside='SDL|GL|imgui|backends'
check machine "figure|physics|behaviour|world|session|input|render|app|platform|$outside"
check figure "physics|behaviour|world|session|input|render|app|platform|$outside"
check physics "world|session|input|render|app|platform|$outside"
check behaviour "world|session|input|render|app|platform|$outside"
check world "session|input|render|app|platform|$outside"
check session "input|render|app|net|$outside"
check net "input|render|app|platform|$outside"
check input "session|render|app"
check render "session|app"
exit $status
