#!/usr/bin/env bash
# Speed of a local-database query beside Python's configparser, in one run.
# Writes a local database table of 10 000 records (the 31 fields of a new
# table), then times
#   - the local-database gate's query (build/bench/bench_localdb): the table
#     read whole, a "sub" row on the patient's name and a study date range,
#     the patient list of the records left built and delivered;
#   - /usr/bin/python3 with configparser reading the same file and keeping
#     the records that pass the same rows (both sides upper-cased, the date
#     compared as yyyy/mm/dd);
# checks that both keep the same number of records and prints the ratio
# (theirs / ours; the goal is at least 10).
# Usage: bench/localdb_query.sh [build folder, default build] [records, default 10000]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-10000}"
bench="$build/bench/bench_localdb"
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build --target bench_localdb)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
table="$work/LocalDB.ini"

/usr/bin/python3 - "$table" "$count" <<'PY'
import random, sys
path, count = sys.argv[1], int(sys.argv[2])
fields = ["ID", "PATIENT_ID", "PATIENT_NAME", "PATIENT_BIRTHDAY", "PATIENT_SEX", "STUDY_ID", "STUDY_MODALITYLIST",
          "STUDY_DATE_TIME", "STUDY_DESCRIPTION", "STUDY_UID", "STUDY_ACCESSNUMBER", "STUDY_REFERRINGPHYSICIAN",
          "SERIES_NUMBER", "SERIES_UID", "SERIES_DATE_TIME", "SERIES_MODALITY", "SERIES_COUNTFILES",
          "SERIES_COUNTLOCALIZER", "FILE_NAME", "FILE_OFFSETICON", "CHECKED", "SIZE_SERIES", "RECORD_STATUS",
          "MEDIA_ID", "SET_RECORD_STATUS_TIME", "BACKUP_DATE", "RECORD_DATE_TIME", "SERIES_DESCRIPTION", "VERIFY",
          "INSTITUTION_NAME", "CHARSET"]
names = ["Smith^Emily", "Doe^John", "Miller^Anna", "Brown^Oscar", "Smithson^Lee", "Garcia^Maria", "Nguyen^Van"]
rnd = random.Random(7)
lines = ["[0]"] + [f"{f} =" for f in fields]
for i in range(count):
    rid = f"0501{i:011d}"
    day, month, year = rnd.randint(1, 28), rnd.randint(1, 12), rnd.choice([2003, 2004, 2005, 2006])
    when = f"{day:02d}/{month:02d}/{year} {rnd.randint(0, 23):02d}:{rnd.randint(0, 59):02d}:00"
    values = {f: "" for f in fields}
    values.update(ID=rid, PATIENT_ID=f"P{i % 3000:05d}", PATIENT_NAME=rnd.choice(names) + f"{i % 97}",
                  PATIENT_BIRTHDAY="01/01/1960", PATIENT_SEX=rnd.choice("MF"), STUDY_ID=str(i),
                  STUDY_MODALITYLIST="CT", STUDY_DATE_TIME=when, STUDY_DESCRIPTION="CT CHEST",
                  STUDY_UID=f"1.2.826.0.1.{i}", STUDY_ACCESSNUMBER=f"A{i}", STUDY_REFERRINGPHYSICIAN="Dr^Who",
                  SERIES_NUMBER="2", SERIES_UID=f"1.2.826.0.2.{i}", SERIES_DATE_TIME=when, SERIES_MODALITY="CT",
                  SERIES_COUNTFILES=str(rnd.randint(1, 400)), SERIES_COUNTLOCALIZER="0",
                  FILE_NAME=f"/srv/localdb/{rid}/IM0001", FILE_OFFSETICON="-1", CHECKED="0", SIZE_SERIES="12.500",
                  RECORD_STATUS="0", SET_RECORD_STATUS_TIME=when, RECORD_DATE_TIME=when, SERIES_DESCRIPTION="AXIAL",
                  VERIFY="Notverified", INSTITUTION_NAME="General Hospital", CHARSET="ISO_IR 100")
    lines.append(f"[{rid}]")
    lines += [f"{f}={values[f]}" for f in fields]
open(path, "w", newline="").write("\r\n".join(lines) + "\r\n")
PY

NUV_LOCALDB_TABLE="$table" "$bench" --benchmark_format=json --benchmark_min_time=1 > "$work/ours.json"

/usr/bin/python3 - "$table" "$work/ours.json" "$count" <<'PY'
import configparser, json, sys, time
path, ours_json, count = sys.argv[1], sys.argv[2], int(sys.argv[3])

def rebuild(date):
    return date[6:10] + "/" + date[3:5] + "/" + date[0:2]

def query():
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(path, encoding="latin-1") as f:
        parser.read_file(f)
    kept = []
    for section in parser.sections()[1:]:
        record = parser[section]
        if "SMI" not in record.get("PATIENT_NAME", "").upper():
            continue
        date = rebuild(record.get("STUDY_DATE_TIME", "").upper())
        if date >= "2005/01/01" and date <= "2005/12/31":
            kept.append(dict(record))
    return kept

kept = len(query())
best = float("inf")
for _ in range(5):
    start = time.perf_counter()
    query()
    best = min(best, time.perf_counter() - start)

bench = json.load(open(ours_json))["benchmarks"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench["time_unit"]]
ours = bench["real_time"] * scale
left = int(bench["records_left"])
assert left == kept, f"the gate kept {left} records, configparser {kept}"
ratio = best / ours
print(f"{'records':>8} {'kept':>6} {'ours ms':>9} {'configparser ms':>16} {'ratio':>7}")
print(f"{count:>8} {kept:>6} {ours * 1e3:>9.1f} {best * 1e3:>16.1f} {ratio:>6.1f}x")
print(f"goal: at least 10x ({'met' if ratio >= 10 else 'NOT met'})")
PY
