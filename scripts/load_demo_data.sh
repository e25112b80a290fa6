#!/usr/bin/env bash
# Puts the reference cloud service's 30 demo products (5 categories), 3 members and 3 suppliers
# into the program's local database, creating the database first when it does not exist yet. Rows already there (same id,
# code or barcode) are kept as they are, so running it twice changes nothing.
#   scripts/load_demo_data.sh <tarvo-pos> <tarvo-cloud>
set -euo pipefail
if [ "$#" -ne 2 ]; then
  echo "usage: $0 <tarvo-pos> <tarvo-cloud>" >&2
  exit 2
fi
app=$1
cloud=$2

# The program opens (creates or upgrades) its database and prints where it lives.
db=$(QT_QPA_PLATFORM=offscreen "$app" --database-path)
if [ -z "$db" ] || [ ! -f "$db" ]; then
  echo "load_demo_data: the program did not report its database" >&2
  exit 1
fi
"$cloud" demo-products --sql | sqlite3 -bail "$db"
count=$(sqlite3 "$db" "SELECT COUNT(*) FROM produk")
echo "load_demo_data: $db holds $count products"
