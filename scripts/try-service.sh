#!/usr/bin/env bash
# Boots a fresh Debian 12 root with systemd (systemd-nspawn, its own network with only loopback),
# installs the Debian package there and runs the unit it ships, tablelink-serve@2000.service:
# started with the options of /etc/default/tablelink-serve, joined by `tablelink join`, running
# as a dynamic user with its state directory, stopped cleanly; restarted when the package is
# installed again (as an upgrade), and stopped when it is removed while the server runs.
# Needs root, debootstrap, systemd-nspawn (systemd-container) and a Debian mirror. Not part of CI.
# Usage: scripts/try-service.sh [DEB]     (default: the package scripts/package.sh builds)
set -uo pipefail
cd "$(dirname "$0")/.."
command -v systemd-nspawn >/dev/null || { echo "try-service: needs systemd-nspawn (systemd-container)"; exit 2; }
deb=${1:-$(bash scripts/package.sh | tail -n 1)}
[ -f "$deb" ] || { echo "try-service: no package: $deb"; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

. scripts/debian-root.sh
root=$(debian_root_copy) || exit 2
cleanup() {
    umount -l "$root/proc" "$root/dev" 2>/dev/null
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
mkdir -p "$root/root/package" "$root/report"
cp "$deb" "$root/root/package/"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
name=$(basename "$deb")
if ! debian_root_run "$root" "timeout 600 apt-get update -qq && timeout 1200 apt-get install -y -qq \
        --no-install-recommends systemd systemd-sysv dbus /root/package/$name" >"$root/report/install.log" 2>&1; then
    tail -n 20 "$root/report/install.log"
    echo "try-service: FAIL installing systemd and $name"
    exit 1
fi

# The unit's own command line, tried without systemd: a program that does not take it yet exits
# 2 at once; one that does keeps serving until the timeout.
unit=/lib/systemd/system/tablelink-serve@.service
args=$(sed -n 's#^ExecStart=/usr/bin/tablelink ##p' "$root$unit" | sed 's/%i/0/; s#/var/lib/tablelink#/tmp#')
debian_root_run "$root" "timeout 3 tablelink $args </dev/null >/dev/null 2>&1"
if [ $? -eq 2 ]; then
    echo "try-service: NOTE the program refuses the unit's command line ($args);"
    echo "try-service:      trying the unit with a drop-in that serves with only --port, on a never-ending input"
    mkdir -p "$root/etc/systemd/system/tablelink-serve@.service.d"
    cat >"$root/etc/systemd/system/tablelink-serve@.service.d/try.conf" <<'UNIT'
[Service]
ExecStart=
ExecStart=/bin/sh -c 'exec sleep infinity | exec /usr/bin/tablelink serve --port %i'
UNIT
fi
umount -l "$root/proc" "$root/dev"

cat >"$root/usr/local/bin/try-service" <<SH
#!/bin/bash
# Runs once at boot in the container; writes what it found to /report/result.txt.
exec >/report/result.txt 2>&1
package=/root/package/$name
SH
cat >>"$root/usr/local/bin/try-service" <<'SH'
unit=tablelink-serve@2000.service
ok() { echo "try-service: ok   $*"; }
fail() { echo "try-service: FAIL $*"; }
echo 'TABLELINK_SERVE_OPTS="--name Keeper --max-connections 20"' >>/etc/default/tablelink-serve
if systemctl start "$unit"; then ok "systemctl start $unit"; else fail "systemctl start $unit"; fi
joined=
for _ in $(seq 50); do
    out=$(printf 'hello from join\n/quit\n' | timeout 10 tablelink join 127.0.0.1 --port 2000 --name Tester 2>&1)
    grep -q '^Tester : hello from join$' <<<"$out" && { joined=yes; break; }
    sleep 0.2
done
if [ -n "$joined" ]; then ok "a join reaches the server and hears its line back"; else fail "join: $out"; fi
if grep -q '^\* users: .*Keeper' <<<"$out"; then
    ok "the server takes TABLELINK_SERVE_OPTS from /etc/default/tablelink-serve (--name Keeper)"
else
    fail "no Keeper among the users: $(grep '^\* users' <<<"$out")"
fi
server_uid=
for p in /proc/[0-9]*; do
    [ "$(cat "$p/comm" 2>/dev/null)" = tablelink ] && server_uid=$(awk '/^Uid:/ {print $2}' "$p/status")
done
if [ -n "$server_uid" ] && [ "$server_uid" -ge 61184 ] && [ "$server_uid" -le 65519 ]; then
    ok "the server runs as a dynamic user (uid $server_uid)"
else
    fail "the server's uid is '$server_uid'"
fi
if [ "$(stat -c %u /var/lib/private/tablelink/logs 2>/dev/null)" = "$server_uid" ]; then
    ok "its state directory /var/lib/tablelink/logs is its own"
else
    fail "state directory: $(ls -la /var/lib/private/tablelink 2>&1)"
fi
# A service's output is its mode, notices and errors; the chat stays out of the journal.
journal=$(journalctl -u "$unit" --no-pager)
if ! grep -q 'Tester が参加しました' <<<"$journal"; then
    fail "journal has no notice of the join: $(tail -n 5 <<<"$journal")"
elif grep -q 'hello from join' <<<"$journal"; then
    fail "journal holds the chat: $(grep 'hello from join' <<<"$journal")"
else
    ok "the journal has its notices and none of the chat"
fi
systemctl stop "$unit"
if [ "$(systemctl show -P Result "$unit")" = success ]; then ok "systemctl stop: Result=success"; else
    fail "stop: $(systemctl show -p Result -p ExecMainStatus "$unit")"; fi

# The package's own life cycle with a server running: installed again, as an upgrade, it
# restarts the server; removed, it stops it.
systemctl start "$unit"
before=$(systemctl show -P MainPID "$unit")
dpkg --force-confold -i "$package" >/report/reinstall.log 2>&1
after=$(systemctl show -P MainPID "$unit")
if systemctl -q is-active "$unit" && [ "$after" != 0 ] && [ "$after" != "$before" ]; then
    ok "installing the package again restarts the server (pid $before, then $after)"
else
    fail "after installing again: $(systemctl is-active "$unit") pid $before, then $after; $(tail -n 5 /report/reinstall.log)"
fi
dpkg -r tablelink >/report/remove.log 2>&1
state=$(systemctl is-active "$unit")
left=$(for p in /proc/[0-9]*; do [ "$(cat "$p/comm" 2>/dev/null)" = tablelink ] && echo "${p#/proc/}"; done)
if [ "$state" != active ] && [ -z "$left" ] && [ ! -e /usr/bin/tablelink ]; then
    ok "dpkg -r with the server running stops it ($state) and removes the program"
else
    fail "after dpkg -r: $unit $state, tablelink processes: ${left:-none}; $(tail -n 5 /report/remove.log)"
fi
dpkg --purge tablelink >/report/purge.log 2>&1
if [ ! -e /etc/default/tablelink-serve ] && [ ! -e /var/lib/private/tablelink ]; then
    ok "dpkg --purge removes /etc/default/tablelink-serve and the servers' chat logs"
else
    fail "after purge: $(ls -d /etc/default/tablelink-serve /var/lib/private/tablelink 2>&1)"
fi
echo "try-service: done"
systemctl poweroff
SH
chmod +x "$root/usr/local/bin/try-service"
cat >"$root/etc/systemd/system/try-service.service" <<'UNIT'
[Unit]
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/usr/local/bin/try-service
[Install]
WantedBy=multi-user.target
UNIT
ln -s /etc/systemd/system/try-service.service "$root/etc/systemd/system/multi-user.target.wants/"

timeout 300 systemd-nspawn --quiet --register=no --keep-unit --private-network -D "$root" --boot \
    >"$debian_root_cache/try-service-boot.log" 2>&1 </dev/null
cat "$root/report/result.txt" 2>/dev/null || echo "try-service: FAIL the container wrote no report (see $debian_root_cache/try-service-boot.log)"
grep -q '^try-service: done$' "$root/report/result.txt" 2>/dev/null &&
    ! grep -q '^try-service: FAIL' "$root/report/result.txt"
