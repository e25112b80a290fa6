# scripts/load_demo_data.sh in a fresh data folder: creates the database, puts in the 30 demo
# products in 5 categories, 3 members and 3 suppliers, and a second run changes nothing.
cmake_minimum_required(VERSION 3.25)
set(root "${WORK_DIR}/demo_data")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}/appdata" "${root}/config" "${root}/data")
set(ENV{LOCALAPPDATA} "${root}/appdata")
set(ENV{XDG_CONFIG_HOME} "${root}/config")
set(ENV{XDG_DATA_HOME} "${root}/data")
set(db "${root}/appdata/Tarvo POS/pos_database.db")

foreach(run 1 2)
  execute_process(COMMAND bash "${SCRIPT}" "${PROGRAM}" "${CLOUD}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "load_demo_data.sh (run ${run}) exited with ${rc}:\n${out}\n${err}")
  endif()
  string(FIND "${out}" "${db} holds 30 products" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "run ${run}: unexpected report:\n${out}")
  endif()
endforeach()

execute_process(COMMAND sqlite3 "${db}"
                "SELECT COUNT(*) FROM kategori; SELECT COUNT(DISTINCT barcode) FROM produk WHERE barcode <> ''; SELECT COUNT(*) FROM member; SELECT COUNT(*) FROM supplier; PRAGMA user_version;"
                RESULT_VARIABLE rc OUTPUT_VARIABLE counts)
string(REPLACE "\n" ";" counts "${counts}")
if(NOT counts STREQUAL "5;30;3;3;12;")
  message(FATAL_ERROR "unexpected categories / barcodes / members / suppliers / schema version: ${counts}")
endif()
