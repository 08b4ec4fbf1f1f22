#!/usr/bin/env bash
# Runs the Slurm job array of docs/clusters.md, as written there, on a one-node
# Slurm started here for the purpose, and checks that the shards together give
# what one unsharded batch gives: the same masks and trees, byte for byte, and
# the same summary (timings aside) once merged as the page says.
#   slurm_array.sh SOURCE_DIR
# The page's job script runs the launcher as ./bptseg from the folder it was
# submitted from, so the launcher is linked into a fresh data folder and runs
# the build it belongs to (build/default). Exits 77, which CTest reports as
# skipped, where Slurm or munge is not installed or will not start. Every
# daemon it starts is stopped on the way out, whatever happened.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
doc="$source_dir/docs/clusters.md"

skip() {
    echo "skipped: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol scancel; do
    command -v "$tool" >/dev/null 2>&1 ||
        skip "$tool is not installed (scripts/install-deps.sh --slurm installs slurm-wlm and munge)"
done
# slurmd starts each job as the user who submitted it, which takes root.
[[ $(id -u) -eq 0 ]] || skip "a one-node Slurm needs root to start jobs; run as root"

# The page's job script (the block that starts with #!/bin/bash) and its
# command that merges the shards' summaries.
fenced_block() {
    awk -v want="$1" '
        /^```/ { if (inside) { if (found) exit; inside = 0; text = "" } else inside = 1; next }
        inside { text = text $0 "\n"; if (index($0, want)) found = 1 }
        END { if (found) printf "%s", text }' "$doc"
}
job_script="$(fenced_block '#SBATCH --array')"
merge_command="$(fenced_block 'cat out/summary-')"
[[ "$job_script" == '#!/bin/bash'* ]] || fail "no job script starting with #!/bin/bash in $doc"
[[ -n "$merge_command" ]] || fail "no command merging out/summary-*.csv in $doc"
shards="$(sed -n 's/^#SBATCH --array=1-\([0-9]*\).*/\1/p' <<<"$job_script")"
[[ -n "$shards" ]] || fail "the job script has no #SBATCH --array=1-N line"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/bptseg-slurm.XXXXXX")"
daemons=()
job=""
export SLURM_CONF="$tmp/slurm.conf"

show_logs() {
    local f
    for f in "$tmp"/log/*.log "$tmp"/work/slurm-*.out; do
        [[ -f "$f" ]] || continue
        echo "----- $f (last lines)" >&2
        tail -n 15 "$f" >&2
    done
}

# Cancels the job (its tasks end before the daemons that watch them), stops
# the daemons in the reverse order of their start, and removes the folder.
cleanup() {
    local status=$? pid i
    trap - EXIT INT TERM
    if [[ -n "$job" ]]; then
        scancel "$job" 2>/dev/null || true
        for ((i = 0; i < 60; i++)); do
            [[ -z "$(squeue -h -j "$job" 2>/dev/null)" ]] && break
            sleep 0.5
        done
    fi
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        pid="${daemons[i]}"
        kill -TERM "$pid" 2>/dev/null || continue
        for ((t = 0; t < 40; t++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ $status -eq 0 || $status -eq 77 ]] || show_logs
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Waits up to SECONDS for COMMAND to succeed while the daemon PID lives.
await() {
    local seconds="$1" pid="$2" i
    shift 2
    for ((i = 0; i < seconds * 4; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

mkdir -p "$tmp"/{munge,run,state,spool,log,work}
# munged serves everyone: its socket's folders must be open to all.
chmod 755 "$tmp" "$tmp/run"
chmod 700 "$tmp/munge"
mungekey -c -k "$tmp/munge/munge.key" 2>"$tmp/log/mungekey.log" ||
    skip "mungekey cannot make a key: $(cat "$tmp/log/mungekey.log")"
munged -F --key-file="$tmp/munge/munge.key" --socket="$tmp/run/munge.socket" \
    --pid-file="$tmp/run/munged.pid" --seed-file="$tmp/munge/seed" \
    --log-file="$tmp/log/munged.log" >>"$tmp/log/munged.log" 2>&1 &
daemons+=($!)
await 20 "${daemons[-1]}" test -S "$tmp/run/munge.socket" ||
    skip "munged does not start: $(tail -n 3 "$tmp/log/munged.log")"

# A node declared larger than this machine (config_overrides), so that the
# job's requests fit as written and four tasks run at once; nothing enforces
# the memory, and the tasks' Java sees one processor each (see below).
write_config() {
    cat >"$SLURM_CONF" <<EOF
ClusterName=bptsegtest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$1
SlurmdPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/run/munge.socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/run/slurmctld.pid
SlurmdPidFile=$tmp/run/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=3600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=32 RealMemory=65536 State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
}

# Other Slurms may run on this machine (another run of this test): a few tries
# on random free ports.
started=""
for attempt in 1 2 3; do
    ctld_port=$((20000 + RANDOM % 20000 * 2))
    slurmd_port=$((ctld_port + 1))
    port_free "$ctld_port" && port_free "$slurmd_port" || continue
    write_config "$ctld_port" "$slurmd_port"
    slurmctld -D -i -f "$SLURM_CONF" >>"$tmp/log/slurmctld.out.log" 2>&1 &
    daemons+=($!)
    if await 30 "${daemons[-1]}" scontrol ping; then
        started=yes
        break
    fi
    kill -TERM "${daemons[-1]}" 2>/dev/null || true
    wait "${daemons[-1]}" 2>/dev/null || true
    unset 'daemons[-1]'
done
[[ -n "$started" ]] || skip "slurmctld does not start: $(tail -n 3 "$tmp/log/slurmctld.log" 2>&1)"
slurmd -D -N localhost -f "$SLURM_CONF" >>"$tmp/log/slurmd.out.log" 2>&1 &
daemons+=($!)
node_idle() { [[ "$(sinfo -h -n localhost -o %t)" == idle ]]; }
await 60 "${daemons[-1]}" node_idle ||
    skip "slurmd does not start: $(tail -n 3 "$tmp/log/slurmd.log" 2>&1)"

# The data: crops of the bundled samples, and the launcher linked beside them.
work="$tmp/work"
cd "$work"
java "$source_dir/test/cluster/ShardInputs.java" "$source_dir/samples" photos strokes
ln -s "$source_dir/bptseg" bptseg
photos=$(find photos -name '*.png' | wc -l)
((photos > shards)) || fail "only $photos photos for $shards shards"

# The unsharded reference, run first so that any build the launcher does is
# done before the tasks start.
started_at=$SECONDS
./bptseg batch photos/ strokes/ ref-out/ --trees ref-trees/ --threads 8 --memory 12g \
    >"$tmp/log/reference.log" 2>&1 || {
    cat "$tmp/log/reference.log" >&2
    fail "the unsharded batch failed"
}
echo "unsharded batch of $photos photos: $((SECONDS - started_at)) s"

started_at=$SECONDS
printf '%s\n' "$job_script" >job.sh
# One processor per task's Java keeps four tasks at once light on a shared
# machine; the results must not depend on it.
job="$(JAVA_TOOL_OPTIONS=-XX:ActiveProcessorCount=1 sbatch --parsable job.sh)"
job="${job%%;*}"
for ((i = 0; i < 1200; i++)); do
    [[ -z "$(squeue -h -j "$job")" ]] && break
    sleep 0.5
done
[[ -z "$(squeue -h -j "$job")" ]] || fail "job $job still running after 600 s"
echo "job array of $shards tasks: $((SECONDS - started_at)) s"

# Every task ran to success, as the shard its index names.
states="$(scontrol -o show job "$job")"
tasks="$(grep -c 'JobState=' <<<"$states" || true)"
((tasks == shards)) || fail "job $job has $tasks tasks, not $shards"
bad="$(grep -v 'JobState=COMPLETED .*ExitCode=0:0' <<<"$states" || true)"
[[ -z "$bad" ]] || fail "tasks that did not complete cleanly: $bad"
for ((k = 1; k <= shards; k++)); do
    grep -q "(shard $k/$shards of $photos)" "slurm-${job}_$k.out" ||
        fail "task $k did not run shard $k/$shards: $(cat "slurm-${job}_$k.out")"
done

# The shards' outputs together are the unsharded ones.
bash -euo pipefail -c "$merge_command"
diff -r ref-out/strokes out/strokes || fail "the shards' masks differ from the unsharded batch's"
diff -r ref-trees trees || fail "the shards' trees differ from the unsharded batch's"
expected="$(
    echo strokes
    echo summary.csv
    for ((k = 1; k <= shards; k++)); do echo "summary-$k-of-$shards.csv"; done
)"
[[ "$(ls out | sort)" == "$(sort <<<"$expected")" ]] ||
    fail "out/ holds $(ls out | tr '\n' ' '), not the masks and the summaries alone"
# init_ms and segment_ms (columns 6 and 7) are timings, the rest must match.
untimed() { awk -F, -v OFS=, '{ $6 = ""; $7 = ""; print }' "$1"; }
diff <(untimed ref-out/summary.csv) <(untimed out/summary.csv) ||
    fail "the merged summary differs from the unsharded batch's"
rows=$(($(wc -l <out/summary.csv) - 1))
((rows == photos)) || fail "the merged summary has $rows rows for $photos photos"
grep -q ',ok,' out/summary.csv || fail "no photo segmented"
! grep -qv -e '^photo,' -e ',ok,' out/summary.csv || fail "photos that failed: $(cat out/summary.csv)"
echo "PASS: $shards shards over $photos photos equal one unsharded batch"
