#!/bin/bash
# mariadb.sh start <dir> | stop <dir>
# A private MariaDB server on 127.0.0.1 for the tests, in a temporary folder,
# stopped by its process id.
set -euo pipefail
cmd=$1; dir=$2
case $cmd in
start)
  mkdir -p "$dir/data" "$dir/run"
  port=${VETAK_TEST_MYSQL_PORT:-33306}
  user_opt=()
  [ "$(id -u)" -eq 0 ] && { chown -R mysql:mysql "$dir" 2>/dev/null || true; user_opt=(--user=mysql); }
  mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal >"$dir/install.log" 2>&1
  mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/run/mysqld.sock" \
    --pid-file="$dir/run/mysqld.pid" --bind-address=127.0.0.1 --port="$port" \
    --skip-log-bin --innodb-buffer-pool-size=64M >"$dir/server.log" 2>&1 &
  echo $! >"$dir/server.pid"
  for _ in $(seq 1 60); do
    if mariadb-admin --no-defaults --socket="$dir/run/mysqld.sock" -uroot ping >/dev/null 2>&1; then
      mariadb --no-defaults --socket="$dir/run/mysqld.sock" -uroot -e \
        "CREATE DATABASE IF NOT EXISTS vetak_test; CREATE USER IF NOT EXISTS 'vetak'@'127.0.0.1' IDENTIFIED BY 'vetak'; GRANT ALL ON *.* TO 'vetak'@'127.0.0.1'; FLUSH PRIVILEGES;"
      exit 0
    fi
    sleep 1
  done
  echo "MariaDB did not start:" >&2; cat "$dir/server.log" >&2; exit 1
  ;;
stop)
  if [ -f "$dir/server.pid" ]; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
  fi
  ;;
esac
