#!/usr/bin/env bash
# The command-line tool on the media people carry and mount: ext4, btrfs, xfs, exFAT and NTFS
# through FUSE, vfat, a bind mount; a full disk, a full inode table at the trash step, kills
# in the middle of a file, an inherited access control list, a user's own file that looks like
# one of ours, a small descriptor limit, many directories in one call, and home trashes that
# are planted or lie below a directory the user may only pass through. Re-seal and verify on
# every medium; on exFAT (no hard links: the trash gets a copy) re-seals killed at random
# moments and one with no room left for the copy; a nested folder with --recursive.
#
# After every run each file is whole: the original, a complete container, or a decrypted file
# whose container went to a trash or was kept where it was. A container that is neither in a
# trash nor in place is lost, and that is what this test catches.
#
# Usage (as root): media_test.sh PATH-TO-morvane-sealer-cli
# Exit status: 0 all cases passed, 1 a case failed, 77 loop devices or FUSE are not usable.
set -euo pipefail

CLI=${1:?usage: media_test.sh PATH-TO-morvane-sealer-cli}
CLI=$(realpath "$CLI")
PASSWORD=Secret123
KILLS=5

skip_all() {
  echo "skip: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip_all "needs root (loop devices, mounts, runuser)"
[ -x "$CLI" ] || {
  echo "no command-line tool at $CLI" >&2
  exit 2
}
for tool in truncate losetup mount umount findmnt mkfs.ext4 setfacl getfacl runuser cmp; do
  command -v "$tool" >/dev/null || skip_all "$tool is missing (scripts/install-deps.sh installs it)"
done
if [ ! -c /dev/fuse ] || ! grep -qw fuseblk /proc/filesystems; then
  skip_all "FUSE block devices are not usable here (no /dev/fuse or no fuseblk)"
fi

T=$(mktemp -d)
chmod 0711 "$T" # nobody passes through it to its own directories below
MOUNTS=()
LOOPS=()
ROOT_TRASHES_MADE=() # the root file system's trashes that a run here may make
for trash in /.Trash-0 /.Trash/0; do [ -e "$trash" ] || ROOT_TRASHES_MADE+=("$trash"); done

# Trash entries a run may have put into the root file system's own trash for files of $T; a
# trash directory that was not there before goes too once it holds nothing else.
forget_root_trash_entries() {
  local trash info recorded entry ours
  for trash in /.Trash-0 /.Trash/0; do
    ours=0
    for info in "$trash"/info/*.trashinfo; do
      [ -f "$info" ] || continue
      recorded=$(sed -n 's/^Path=//p' "$info")
      recorded=$(printf '%b' "${recorded//%/\\x}")
      case /${recorded#/} in "$T"/*) ;; *) continue ;; esac
      entry=${info##*/}
      rm -rf -- "$trash/files/${entry%.trashinfo}" "$info"
      ours=1
    done
    if [ "$ours" -eq 1 ] && [[ " ${ROOT_TRASHES_MADE[*]} " == *" $trash "* ]]; then
      rmdir "$trash/files" "$trash/info" "$trash" 2>/dev/null || true
    fi
  done
}

cleanup() {
  local i dir waited
  for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
    dir=${MOUNTS[i]}
    umount "$dir" 2>/dev/null || umount -l "$dir" || true
    # A FUSE daemon lets go of the mount and its device a moment after umount returns.
    for ((waited = 0; waited < 100; waited++)); do
      findmnt -rn --mountpoint "$dir" >/dev/null || break
      sleep 0.1
    done
  done
  for dev in "${LOOPS[@]}"; do
    for ((waited = 0; waited < 50; waited++)); do
      losetup -d "$dev" 2>/dev/null && break
      sleep 0.1
    done
  done
  forget_root_trash_entries
  rm -rf --one-file-system "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

truncate -s 1M "$T/probe.img"
probe=$(losetup -f --show "$T/probe.img" 2>/dev/null) ||
  skip_all "loop devices are not usable here (losetup -f --show failed)"
losetup -d "$probe"
rm -f "$T/probe.img"

umask 022
mkdir -p "$T/img" "$T/mnt" "$T/ref" "$T/held" "$T/check" "$T/xdg"
export XDG_DATA_HOME=$T/xdg # never the real home trash
HOME_TRASH=$XDG_DATA_HOME/Trash
printf '%s\n' "$PASSWORD" >"$T/pw"
ERR=$T/stderr

# name:size of the files every file system gets, one with a space in its name
SAMPLES=("empty:0" "one-byte:1" "hundred kib:102400" "three-mib:3145728")
# make_samples DIR: fresh random ones, so that no two file systems hold the same container
make_samples() {
  local sample
  mkdir -p "$1"
  for sample in "${SAMPLES[@]}"; do
    head -c "${sample#*:}" /dev/urandom >"$1/${sample%:*}"
  done
}
make_samples "$T/ref"
SAMPLE_DIR=$T/ref
head -c 30M /dev/urandom >"$T/ref/thirty-mib"

# --- reporting -----------------------------------------------------------------------------

passed=0
failed=0
WHY=
NOTE=

# run_case NAME COMMAND...: the command sets WHY and returns non-zero on a fault.
run_case() {
  local name=$1
  shift
  WHY=
  NOTE=
  if "$@"; then
    echo "ok $name${NOTE:+ ($NOTE)}"
    passed=$((passed + 1))
  else
    echo "FAIL $name: ${WHY:-no reason given}"
    failed=$((failed + 1))
  fi
}

fail_case() { # fail_case NAME WHY: a fault found before the case itself could run
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}

# The tool's message, on one line.
message_of() { tr -s '\n' ' ' <"$1" | cut -c 1-300; }

# Marks the start of a run of the tool (files it moves get a later change time).
mark_run() { touch "$T/run-start"; }

# cli ERRFILE COMMAND ARGS...: the tool with the password on descriptor 3; RC is its status.
cli() {
  local err=$1 command=$2
  shift 2
  mark_run
  RC=0
  "$CLI" "$command" --password-fd 3 --quiet "$@" 3<"$T/pw" 2>"$err" || RC=$?
}

# --- file systems --------------------------------------------------------------------------

kernel_has() {
  grep -qw "$1" /proc/filesystems ||
    compgen -G "/lib/modules/$(uname -r)/kernel/fs/*/$1.ko*" >/dev/null
}

# fs_usable TYPE: whether this machine can make and mount TYPE; WHY says why not.
fs_usable() {
  local type=$1 tool kernel
  local -a tools
  case $type in
    exfat) tools=(mkfs.exfat mount.exfat-fuse) kernel=fuseblk ;;
    ntfs) tools=(mkfs.ntfs ntfs-3g) kernel=fuseblk ;;
    bind) tools=(mkfs.ext4) kernel=ext4 ;;
    *) tools=("mkfs.$type") kernel=$type ;;
  esac
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || {
      WHY="$tool is missing"
      return 1
    }
  done
  kernel_has "$kernel" || {
    WHY="the kernel has no $kernel (not in /proc/filesystems)"
    return 1
  }
}

# mk_fs TYPE NAME MIB [MKFS-OPTION...]: a fresh file system of TYPE on a loop device, mounted
# at $T/mnt/NAME, which MNT then names. A bind mount binds a directory of a fresh ext4.
mk_fs() {
  local type=$1 name=$2 mib=$3 img dev dir=$T/mnt/$2
  shift 3
  if [ "$type" = bind ]; then
    mk_fs ext4 "$name-source" "$mib" || return 1
    mkdir -p "$MNT/bound" "$dir"
    mount --bind "$MNT/bound" "$dir" || {
      WHY="mount --bind failed"
      return 1
    }
    MOUNTS+=("$dir")
    MNT=$dir
    return 0
  fi
  img=$T/img/$name.img
  truncate -s "${mib}M" "$img"
  dev=$(losetup -f --show "$img") || {
    WHY="losetup failed"
    return 1
  }
  LOOPS+=("$dev")
  case $type in
    ext4) mkfs.ext4 -q -F "$@" "$dev" ;;
    btrfs) mkfs.btrfs -q -f "$@" "$dev" ;;
    xfs) mkfs.xfs -q -f "$@" "$dev" ;;
    exfat) mkfs.exfat "$@" "$dev" ;;
    ntfs) mkfs.ntfs -Q -F -q "$@" "$dev" ;;
    vfat) mkfs.vfat "$@" "$dev" ;;
  esac >"$T/mkfs.log" 2>&1 || {
    WHY="mkfs of $type failed: $(message_of "$T/mkfs.log")"
    return 1
  }
  mkdir -p "$dir"
  case $type in
    exfat) mount.exfat-fuse "$dev" "$dir" ;;
    ntfs) ntfs-3g "$dev" "$dir" ;;
    *) mount -t "$type" "$dev" "$dir" ;;
  esac >"$T/mount.log" 2>&1 || {
    WHY="mounting $type failed: $(message_of "$T/mount.log")"
    return 1
  }
  MOUNTS+=("$dir")
  MNT=$dir
}

# --- checks --------------------------------------------------------------------------------

# in_trash PATH HELD TRASH...: one of the trash directories holds HELD's bytes under an entry
# whose info file records PATH (absolute, or relative to that trash's top directory).
in_trash() {
  local path=$1 held=$2 trash top info recorded entry
  shift 2
  for trash in "$@"; do
    case $trash in
      */.Trash-*) top=${trash%/*} top=${top:-/} ;;
      */.Trash/*) top=${trash%/.Trash/*} top=${top:-/} ;;
      *) top= ;;
    esac
    for info in "$trash"/info/*.trashinfo; do
      [ -f "$info" ] || continue
      recorded=$(sed -n 's/^Path=//p' "$info")
      recorded=$(printf '%b' "${recorded//%/\\x}")
      [ "$recorded" = "$path" ] || { [ -n "$top" ] && [ "${top%/}/$recorded" = "$path" ]; } ||
        continue
      entry=${info##*/}
      entry=${entry%.trashinfo}
      cmp -s "$trash/files/$entry" "$held" && return 0
    done
  done
  return 1
}

# Where else a copy of HELD that the last run moved lies in some trash's files (to say where a
# container went).
trashed_elsewhere() {
  local held=$1 f
  while IFS= read -r -d '' f; do
    cmp -s "$f" "$held" && {
      echo "$f"
      return 0
    }
  done < <(find "$T" /.Trash-0 /.Trash -path '*/files/*' -type f -size "$(stat -c %s "$held")c" \
    -cnewer "$T/run-start" -print0 2>/dev/null)
  return 1
}

same_as() { # same_as FILE REF
  [ -f "$1" ] || {
    WHY="${1#"$T"/} is missing"
    return 1
  }
  cmp -s "$1" "$2" || {
    WHY="${1#"$T"/} differs from the original"
    return 1
  }
}

expect_exit() { # expect_exit WANT WHAT
  [ "$RC" -eq "$1" ] && return 0
  WHY="$2 exit $RC, expected $1: $(message_of "$ERR")"
  return 1
}

# No hidden new file of ours and no container left in DIR.
no_leftovers() {
  local left
  left=$(find "$1" -maxdepth 1 \( -name '.sealer-*' -o -name '*.enc' \) -printf '%f ')
  [ -z "$left" ] || {
    WHY="left in ${1#"$T"/}: $left"
    return 1
  }
}

# After a decryption that ended with RC: either the plain file is the original and the
# container is in one of the trashes, or the run said so (exit 1) and the container is where
# it was, unchanged. TRASH_REQUIRED=1 refuses the second way.
decrypted_or_kept() { # CONTAINER HELD PLAIN REF TRASH...
  local container=$1 held=$2 plain=$3 ref=$4 where
  shift 4
  if [ "$RC" -ne 0 ] && [ "$RC" -ne 1 ]; then
    WHY="decrypt exit $RC: $(message_of "$ERR")"
    return 1
  fi
  if [ -e "$plain" ] || [ "$RC" -eq 0 ]; then same_as "$plain" "$ref" || return 1; fi
  if [ -e "$container" ]; then
    cmp -s "$container" "$held" || {
      WHY="the container in place was changed"
      return 1
    }
    [ "$RC" -eq 1 ] || {
      WHY="exit 0 but the container is still in place"
      return 1
    }
    [ "${TRASH_REQUIRED:-0}" -eq 0 ] || {
      WHY="exit 1, container kept, where a trash can be made: $(message_of "$ERR")"
      return 1
    }
    NOTE="exit 1, container kept in place: $(message_of "$ERR")"
    return 0
  fi
  in_trash "$container" "$held" "$@" && return 0
  if where=$(trashed_elsewhere "$held"); then
    WHY="exit $RC and the container is in none of ${*#"$T"/} (its bytes lie in ${where#"$T"/})"
  else
    WHY="exit $RC and the container is neither in a trash nor in place: $(message_of "$ERR")"
  fi
  return 1
}

# The trashes that may take a file below the mount TOP.
trashes_of() { TRASHES=("${1%/}/.Trash-0" "${1%/}/.Trash/0" "$HOME_TRASH"); }

# --- 1. round trips on every file system ---------------------------------------------------

# roundtrip_file TOP DIR METHOD NAME: encrypt, then decrypt, one file of $SAMPLE_DIR.
roundtrip_file() {
  local top=$1 dir=$2 method=$3 name=$4
  local plain=$2/$4 container=$2/$4.enc held="$T/held/${2//\//_}_$4.enc"
  cp "$SAMPLE_DIR/$name" "$plain"
  cli "$ERR" encrypt --method "$method" "$plain"
  expect_exit 0 encrypt || return 1
  [ -f "$container" ] || {
    WHY="encrypt exit 0 but no $name.enc"
    return 1
  }
  [ ! -e "$plain" ] || {
    WHY="encrypt exit 0 but $name is still there"
    return 1
  }
  cp "$container" "$held"
  cli "$ERR" decrypt "$container"
  trashes_of "$top"
  decrypted_or_kept "$container" "$held" "$plain" "$SAMPLE_DIR/$name" "${TRASHES[@]}" || return 1
  no_leftovers "$dir"
}

# no_trash TOP DIR METHOD: decrypt --no-trash removes the containers for good.
no_trash() {
  local top=$1 dir=$2 method=$3 sample name
  local -a containers=()
  for sample in "${SAMPLES[@]}"; do
    name=${sample%:*}
    cp "$SAMPLE_DIR/$name" "$dir/$name"
    containers+=("$dir/$name.enc")
  done
  cli "$ERR" encrypt --method "$method" "${containers[@]%.enc}"
  expect_exit 0 encrypt || return 1
  for name in "${containers[@]}"; do cp "$name" "$T/held/no-trash.${name##*/}"; done
  cli "$ERR" decrypt --no-trash "${containers[@]}"
  expect_exit 0 "decrypt --no-trash" || return 1
  trashes_of "$top"
  for sample in "${SAMPLES[@]}"; do
    name=${sample%:*}
    same_as "$dir/$name" "$SAMPLE_DIR/$name" || return 1
    ! in_trash "$dir/$name.enc" "$T/held/no-trash.$name.enc" "${TRASHES[@]}" || {
      WHY="$name.enc went to a trash"
      return 1
    }
  done
  no_leftovers "$dir"
}

# type, image size in MiB, and whether a decrypted container must reach a trash ("must": the
# file system keeps owners and modes, so nothing stands in the way) or may be kept ("may").
FILESYSTEMS=(
  "ext4 128 must"
  "btrfs 256 must"
  "xfs 512 must"
  "exfat 128 may"
  "ntfs 128 may"
  "vfat 128 may"
  "bind 128 must"
)

for row in "${FILESYSTEMS[@]}"; do
  read -r type mib trash <<<"$row"
  if ! fs_usable "$type"; then
    echo "skip $type: $WHY"
    continue
  fi
  if ! mk_fs "$type" "rt-$type" "$mib"; then
    fail_case "roundtrip $type" "$WHY"
    continue
  fi
  TRASH_REQUIRED=0
  [ "$trash" = may ] || TRASH_REQUIRED=1
  SAMPLE_DIR=$T/ref/$type
  make_samples "$SAMPLE_DIR"
  for method in Sealed Aes128Cfb; do
    mkdir -p "$MNT/$method" "$MNT/$method-no-trash"
    for sample in "${SAMPLES[@]}"; do
      run_case "roundtrip $type/$method/${sample%:*}" \
        roundtrip_file "$MNT" "$MNT/$method" "$method" "${sample%:*}"
    done
    run_case "decrypt --no-trash $type/$method" no_trash "$MNT" "$MNT/$method-no-trash" "$method"
  done
done
TRASH_REQUIRED=0

# --- 2. full disk --------------------------------------------------------------------------

# A file the disk cannot hold twice: encryption stops and leaves the original alone.
full_disk() { # full_disk TYPE
  local dir=$MNT/work free
  mkdir -p "$dir"
  # A file system larger than its smallest size is filled up to 14 MiB first.
  free=$(df --output=avail -B1M "$MNT" | tail -1)
  if [ "$free" -gt 14 ]; then
    dd if=/dev/zero of="$MNT/filler" bs=1M count=$((free - 14)) status=none 2>/dev/null || true
    sync -f "$MNT"
  fi
  head -c 9M /dev/urandom >"$T/ref/nine-mib"
  cp "$T/ref/nine-mib" "$dir/nine-mib" || {
    WHY="the sample does not fit at all"
    return 1
  }
  cli "$ERR" encrypt "$dir/nine-mib"
  [ "$RC" -ne 0 ] || {
    WHY="encrypt exit 0 on a full disk"
    return 1
  }
  same_as "$dir/nine-mib" "$T/ref/nine-mib" || return 1
  no_leftovers "$dir"
}

# type and the smallest size its mkfs takes, in MiB
for row in "ext4 16" "xfs 320" "btrfs 128" "exfat 16" "ntfs 16"; do
  read -r type mib <<<"$row"
  if ! fs_usable "$type"; then
    echo "skip full disk $type: $WHY"
  elif mk_fs "$type" "full-$type" "$mib"; then
    run_case "full disk $type" full_disk "$type"
  else
    fail_case "full disk $type" "$WHY"
  fi
done

# The decrypted file takes the last free inode, so no trash can be made: the container stays.
trash_step_full() {
  local dir=$MNT/work free i
  mkdir -p "$dir" "$MNT/fill"
  cp "$T/ref/hundred kib" "$dir/plain"
  cli "$ERR" encrypt "$dir/plain"
  expect_exit 0 encrypt || return 1
  cp "$dir/plain.enc" "$T/held/inodes.enc"
  free=$(stat -f -c %d "$MNT")
  for ((i = 1; i < free; i++)); do : >"$MNT/fill/$i"; done
  free=$(stat -f -c %d "$MNT")
  [ "$free" -eq 1 ] || {
    WHY="could not leave exactly one inode free ($free free)"
    return 1
  }
  cli "$ERR" decrypt "$dir/plain.enc"
  expect_exit 1 decrypt || return 1
  same_as "$dir/plain" "$T/ref/hundred kib" || return 1
  cmp -s "$dir/plain.enc" "$T/held/inodes.enc" || {
    WHY="the container is not in place: $(message_of "$ERR")"
    return 1
  }
  grep -qF "$dir/plain.enc" "$ERR" || {
    WHY="the message does not name the container: $(message_of "$ERR")"
    return 1
  }
}

if mk_fs ext4 inodes 16 -N 32; then
  run_case "no inode left for the trash (ext4)" trash_step_full
else
  fail_case "no inode left for the trash (ext4)" "$WHY"
fi

# --- 3. killed in the middle of a file -----------------------------------------------------

# The named file afterwards is the original, or a complete container, or both; never neither.
intact_after_kill() { # DIR
  local plain=$1/thirty-mib container=$1/thirty-mib.enc
  [ -e "$plain" ] || [ -e "$container" ] || {
    WHY="neither the original nor a container is there"
    return 1
  }
  if [ -e "$plain" ]; then same_as "$plain" "$T/ref/thirty-mib" || return 1; fi
  if [ -e "$container" ]; then
    rm -rf "$T/check"/*
    cp "$container" "$T/check/thirty-mib.enc"
    cli "$ERR" decrypt "$T/check/thirty-mib.enc"
    expect_exit 0 "the container left behind: decrypt" || return 1
    same_as "$T/check/thirty-mib" "$T/ref/thirty-mib" || {
      WHY="the container left behind decrypts to something else"
      return 1
    }
  fi
}

# killed_run MILLISECONDS COMMAND FILE: the tool started on FILE and killed after that long.
killed_run() {
  local ms=$1 pid
  "$CLI" "$2" --password-fd 3 --quiet "$3" 3<"$T/pw" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

kill_once() { # kill_once DIR MILLISECONDS
  local dir=$1
  rm -f "$dir/thirty-mib" "$dir/thirty-mib.enc"
  cp "$T/ref/thirty-mib" "$dir/thirty-mib"
  killed_run "$2" encrypt "$dir/thirty-mib"
  intact_after_kill "$dir"
}

# A decryption killed: the decrypted file is complete, or the container is still in place
# (complete); never neither. A container that went to a trash has its plain file beside it.
kill_decrypt_once() { # kill_decrypt_once DIR MILLISECONDS
  local dir=$1
  rm -f "$dir/thirty-mib" "$dir/thirty-mib.enc"
  cp "$T/held/thirty-mib.enc" "$dir/thirty-mib.enc"
  killed_run "$2" decrypt "$dir/thirty-mib.enc"
  if [ -e "$dir/thirty-mib.enc" ]; then
    same_as "$dir/thirty-mib.enc" "$T/held/thirty-mib.enc" || return 1
  else
    same_as "$dir/thirty-mib" "$T/ref/thirty-mib" || {
      WHY="the container is gone and ${WHY}"
      return 1
    }
  fi
  if [ -e "$dir/thirty-mib" ]; then same_as "$dir/thirty-mib" "$T/ref/thirty-mib" || return 1; fi
}

for type in exfat xfs btrfs ntfs; do
  if ! fs_usable "$type"; then
    echo "skip kills on $type: $WHY"
    continue
  fi
  mk_fs "$type" "kill-$type" 512 || {
    fail_case "kills on $type" "$WHY"
    continue
  }
  dir=$MNT/work
  mkdir -p "$dir"
  # One run to the end sets the span the kills fall into.
  cp "$T/ref/thirty-mib" "$dir/thirty-mib"
  start=$(date +%s%N)
  cli "$ERR" encrypt "$dir/thirty-mib"
  span=$((($(date +%s%N) - start) / 1000000))
  [ "$RC" -eq 0 ] || run_case "kills on $type: a run to the end" expect_exit 0 encrypt
  for ((k = 1; k <= KILLS; k++)); do
    ms=$((RANDOM * span / 32768 + 20))
    run_case "kill -9 on $type after ${ms} ms (of ${span})" kill_once "$dir" "$ms"
  done
  # The same for decryption, of a container made in full first.
  rm -f "$dir/thirty-mib" "$dir/thirty-mib.enc"
  cp "$T/ref/thirty-mib" "$dir/thirty-mib"
  cli "$ERR" encrypt "$dir/thirty-mib"
  cp "$dir/thirty-mib.enc" "$T/held/thirty-mib.enc"
  rm -f "$dir/thirty-mib.enc"
  for ((k = 1; k <= KILLS; k++)); do
    ms=$((RANDOM * span / 32768 + 20))
    run_case "kill -9 of a decryption on $type after ${ms} ms" kill_decrypt_once "$dir" "$ms"
  done
done

# --- 4. a directory's default access control list ------------------------------------------

# FILE has mode 0640 and no entry for nobody, whatever the directory hands down.
own_acl_only() {
  local file=$1 mode acl
  [ -f "$file" ] || {
    WHY="${file##*/} is missing: $(message_of "$ERR")"
    return 1
  }
  mode=$(stat -c %a "$file")
  [ "$mode" = 640 ] || {
    WHY="${file##*/} has mode $mode"
    return 1
  }
  acl=$(getfacl -cp "$file" 2>&1)
  [[ $acl != *nobody* ]] || {
    WHY="${file##*/} has the directory's entry: $(grep nobody <<<"$acl" | tr '\n' ' ')"
    return 1
  }
}

# An encrypted file whose directory hands down an entry for nobody.
acl_encrypt() {
  local dir=$MNT/shared-dir
  mkdir -p "$dir"
  setfacl -d -m u:nobody:r "$dir" || {
    WHY="setfacl -d failed on ext4"
    return 1
  }
  printf 'payroll\n' >"$dir/sheet"
  setfacl -b "$dir/sheet"
  chmod 0640 "$dir/sheet"
  cli "$ERR" encrypt "$dir/sheet"
  expect_exit 0 encrypt || return 1
  own_acl_only "$dir/sheet.enc"
}

acl_decrypt() {
  local dir=$MNT/shared-dir
  [ -f "$dir/sheet.enc" ] || {
    WHY="no container to decrypt"
    return 1
  }
  cli "$ERR" decrypt "$dir/sheet.enc"
  expect_exit 0 decrypt || return 1
  own_acl_only "$dir/sheet"
}

if mk_fs ext4 acl 64; then
  run_case "default ACL: encrypt keeps the file's own" acl_encrypt
  run_case "default ACL: decrypt keeps the file's own" acl_decrypt
else
  fail_case "default ACL" "$WHY"
fi

# --- 5. a user's file that looks like a hidden new file of ours ----------------------------

USERS_HIDDEN=.sealer-abcdefghij.tmp
users_file_kept() { # users_file_kept COMMAND FILE...
  local command=$1
  shift
  cli "$ERR" "$command" "$@"
  expect_exit 0 "$command" || return 1
  [ "$(cat "$T/own/$USERS_HIDDEN" 2>/dev/null)" = "mine" ] || {
    WHY="$USERS_HIDDEN is gone or changed"
    return 1
  }
}

mkdir -p "$T/own"
printf 'mine' >"$T/own/$USERS_HIDDEN"
printf 'a\n' >"$T/own/a"
printf 'b\n' >"$T/own/b"
run_case "user's $USERS_HIDDEN kept by encrypt" users_file_kept encrypt "$T/own/a" "$T/own/b"
run_case "user's $USERS_HIDDEN kept by decrypt" users_file_kept decrypt "$T/own/a.enc" "$T/own/b.enc"

# --- 6. twelve descriptors -----------------------------------------------------------------

# Three containers decrypted by a run that may hold at most twelve descriptors open.
FD_FILES=("$T/fds/x1.enc" "$T/fds/x2.enc" "$T/fds/x3.enc")
descriptor_limit_setup() {
  local name
  mkdir -p "$T/fds"
  for name in "${FD_FILES[@]}"; do cp "$T/ref/hundred kib" "${name%.enc}"; done
  cli "$ERR" encrypt "${FD_FILES[@]%.enc}"
  expect_exit 0 encrypt || return 1
  for name in "${FD_FILES[@]}"; do cp "$name" "$T/held/fds.${name##*/}"; done
}

if descriptor_limit_setup; then
  mark_run
  RC=0
  (
    ulimit -n 12
    exec "$CLI" decrypt --password-fd 3 --quiet "${FD_FILES[@]}" 3<"$T/pw"
  ) 2>"$ERR" || RC=$?
  for name in "${FD_FILES[@]}"; do
    run_case "ulimit -n 12: decrypt ${name##*/}" \
      decrypted_or_kept "$name" "$T/held/fds.${name##*/}" "${name%.enc}" "$T/ref/hundred kib" \
      "$HOME_TRASH" /.Trash-0 /.Trash/0
  done
else
  fail_case "ulimit -n 12" "$WHY"
fi

# --- 7. many directories in one call -------------------------------------------------------

# many_directories COUNT LIMIT FOLDER: one file in each of COUNT directories,
# encrypted in one call under a descriptor limit of LIMIT that cannot be raised.
many_directories() {
  local count=$1 limit=$2 at=$T/$3 i made=0 left=0
  local -a files=()
  for ((i = 1; i <= count; i++)); do
    mkdir -p "$at/d$i"
    printf '%d\n' "$i" >"$at/d$i/f"
    files+=("$at/d$i/f")
  done
  RC=0
  (
    ulimit -n "$limit"
    exec "$CLI" encrypt --method Shift3 --quiet "${files[@]}"
  ) 2>"$ERR" || RC=$?
  for ((i = 1; i <= count; i++)); do
    [ -f "$at/d$i/f.enc" ] && made=$((made + 1))
    [ -e "$at/d$i/f" ] && left=$((left + 1))
  done
  [ "$RC" -eq 0 ] && [ "$made" -eq "$count" ] && [ "$left" -eq 0 ] && return 0
  WHY="exit $RC, $made of $count containers, $left originals left: $(message_of "$ERR")"
  return 1
}
# the descriptor limit of a usual desktop session
run_case "1100 directories in one call" many_directories 1100 1024 many
# a low limit: fewer directories are held open at once
run_case "ulimit -n 64: 100 directories in one call" many_directories 100 64 few

# --- 8. a home trash planted by another user -----------------------------------------------

planted_home_trash() {
  local shared=$T/shared theirs=$T/nobodys dir=$T/planted found
  mkdir -p "$shared" "$dir"
  chmod 1777 "$shared"
  install -d -o nobody -m 0755 "$theirs"
  runuser -u nobody -- ln -s "$theirs" "$shared/Trash"
  cp "$T/ref/hundred kib" "$dir/f"
  cli "$ERR" encrypt "$dir/f"
  expect_exit 0 encrypt || return 1
  cp "$dir/f.enc" "$T/held/planted.enc"
  mark_run
  RC=0
  XDG_DATA_HOME=$shared "$CLI" decrypt --password-fd 3 --quiet "$dir/f.enc" 3<"$T/pw" 2>"$ERR" ||
    RC=$?
  while IFS= read -r -d '' found; do
    cmp -s "$found" "$T/held/planted.enc" && {
      WHY="the container went into nobody's directory: ${found#"$T"/}"
      return 1
    }
  done < <(find "$theirs" -type f -print0)
  decrypted_or_kept "$dir/f.enc" "$T/held/planted.enc" "$dir/f" "$T/ref/hundred kib" \
    /.Trash-0 /.Trash/0 || return 1
  [ -z "$(ls -A "$theirs")" ] || NOTE="${NOTE:+$NOTE; }made in nobody's directory: $(ls -A "$theirs")"
}

# --- 9. a home below a directory the user may only pass through ----------------------------

# as_nobody HOME COMMAND...: the command as nobody with that home and no XDG_DATA_HOME.
as_nobody() {
  local home=$1
  shift
  RC=0
  runuser -u nobody -- env -u XDG_DATA_HOME HOME="$home" "$@" 3<"$T/pw" 2>"$ERR" || RC=$?
}

home_below_passage() {
  local home=$T/p/home
  mkdir -p "$T/p"
  chmod 0711 "$T/p"
  install -d -o nobody -m 0700 "$home"
  as_nobody "$home" mkdir "$home/work"
  as_nobody "$home" cp "$T/ref/hundred kib" "$home/work/f"
  as_nobody "$home" "$CLI" encrypt --password-fd 3 --quiet "$home/work/f"
  expect_exit 0 "encrypt as nobody" || return 1
  cp "$home/work/f.enc" "$T/held/passage.enc"
  as_nobody "$home" "$CLI" decrypt --password-fd 3 --quiet "$home/work/f.enc"
  expect_exit 0 "decrypt as nobody" || return 1
  TRASH_REQUIRED=1 decrypted_or_kept "$home/work/f.enc" "$T/held/passage.enc" "$home/work/f" \
    "$T/ref/hundred kib" "$home/.local/share/Trash"
}

if id nobody >/dev/null 2>&1; then
  run_case "home trash planted as a link by nobody" planted_home_trash
  if runuser -u nobody -- test -x "$CLI"; then
    run_case "home below a mode 0711 directory" home_below_passage
  else
    echo "skip home below a mode 0711 directory: nobody cannot run $CLI"
  fi
else
  echo "skip other users' cases: there is no user nobody"
fi

# --- 10. a group the run may not give ------------------------------------------------------

# nobody encrypts another user's file that its group may read: the container cannot get that
# group, so its own group (nobody's) must get nothing, by the mode bits or the access list.
group_not_given() {
  local dir=$T/groups
  mkdir -p "$dir"
  chmod 0777 "$dir"
  local name mode acl
  for name in plain listed; do
    cp "$T/ref/hundred kib" "$dir/$name"
    chown 2000:2000 "$dir/$name"
    chmod 0644 "$dir/$name"
  done
  setfacl -m u:1234:r "$dir/listed"
  as_nobody "$T" "$CLI" encrypt --method Hex --quiet "$dir/plain" "$dir/listed"
  expect_exit 0 "encrypt as nobody" || return 1
  mode=$(stat -c %a "$dir/plain.enc")
  [ "$mode" = 604 ] || {
    WHY="plain.enc has mode $mode, expected 604"
    return 1
  }
  acl=$(getfacl -cp "$dir/listed.enc" 2>/dev/null | grep '^group::')
  [ "$acl" = "group::---" ] || {
    WHY="listed.enc's owning group gets ${acl#group::}"
    return 1
  }
}

if id nobody >/dev/null 2>&1 && runuser -u nobody -- test -x "$CLI"; then
  run_case "a group the run may not give gets nothing" group_not_given
fi

# --- 11. exFAT: names that differ only in case name one file --------------------------------

# exFAT through FUSE gives each spelling of a name its own inode number, so the file's identity
# alone does not tell that two entries are one file.
case_blind_names() {
  local dir=$MNT/names
  mkdir -p "$dir"
  printf 'plain\n' >"$T/ref/plain-n"
  printf 'precious\n' >"$T/ref/precious"
  cp "$T/ref/plain-n" "$dir/n"
  cp "$T/ref/precious" "$dir/N.ENC"
  # n.enc would replace N.ENC, a later entry of the list: never, --force or not.
  cli "$ERR" encrypt --force --method Hex "$dir/n" "$dir/N.ENC"
  expect_exit 1 "encrypt n N.ENC" || return 1
  same_as "$dir/n" "$T/ref/plain-n" || return 1
  cli "$ERR" decrypt --no-trash "$dir/N.ENC.enc"
  expect_exit 0 "decrypt N.ENC.enc" || return 1
  same_as "$dir/N.ENC" "$T/ref/precious" || return 1
  # The same file listed under two spellings is done once.
  rm -f "$dir"/*
  cp "$T/ref/plain-n" "$dir/Doc"
  cli "$ERR" encrypt --method Hex "$dir/Doc" "$dir/DOC"
  expect_exit 0 "encrypt Doc DOC" || return 1
  [ "$(ls -A "$dir")" = Doc.enc ] || {
    WHY="after encrypt Doc DOC: $(ls -A "$dir" | tr '\n' ' ')"
    return 1
  }
}

if ! fs_usable exfat; then
  echo "skip names on exfat: $WHY"
elif mk_fs exfat names-exfat 64; then
  run_case "names that differ only in case (exfat)" case_blind_names
else
  fail_case "names that differ only in case (exfat)" "$WHY"
fi

# --- 12. re-seal and verify on every medium ------------------------------------------------

printf '%s\n' NewSeal77 >"$T/pw-new"
OUT=$T/stdout

# The names, kinds, sizes, modification times and contents below DIR.
tree_state() {
  (
    cd "$1" || exit 1
    find . -printf '%p %y %s %T@\n' | sort
    find . -type f -print0 | sort -z | xargs -0 -r md5sum
  )
}

# reseal_medium TOP DIR: a container of an older method becomes a Sealed container of the same
# name that decrypts to the original with the new password; the old container is in a trash of
# that medium or the home trash, and no hidden file is left.
reseal_medium() {
  local top=$1 dir=$2 name="hundred kib"
  mkdir -p "$dir"
  cp "$SAMPLE_DIR/$name" "$dir/$name"
  cli "$ERR" encrypt --method Aes128Cfb "$dir/$name"
  expect_exit 0 encrypt || return 1
  cp "$dir/$name.enc" "$T/held/reseal.enc"
  mark_run
  RC=0
  "$CLI" reseal --password-fd 3 --new-password-fd 4 --quiet "$dir/$name.enc" \
    3<"$T/pw" 4<"$T/pw-new" 2>"$ERR" || RC=$?
  expect_exit 0 reseal || return 1
  "$CLI" verify --password-fd 3 "$dir/$name.enc" 3<"$T/pw-new" >"$OUT" 2>"$ERR" || {
    WHY="the re-sealed container does not verify: $(message_of "$OUT") $(message_of "$ERR")"
    return 1
  }
  grep -qF "(Sealed)" "$OUT" || {
    WHY="the container in place is not Sealed: $(message_of "$OUT")"
    return 1
  }
  rm -rf "$T/check"/*
  cp "$dir/$name.enc" "$T/check/$name.enc"
  RC=0
  "$CLI" decrypt --password-fd 3 --quiet --no-trash "$T/check/$name.enc" 3<"$T/pw-new" \
    2>"$ERR" || RC=$?
  expect_exit 0 "decrypting the re-sealed container:" || return 1
  same_as "$T/check/$name" "$SAMPLE_DIR/$name" || return 1
  trashes_of "$top"
  in_trash "$dir/$name.enc" "$T/held/reseal.enc" "${TRASHES[@]}" || {
    WHY="the old container is in no trash of the medium nor the home trash"
    return 1
  }
  local left
  left=$(find "$dir" -maxdepth 1 -name '.sealer-*' -printf '%f ')
  [ -z "$left" ] || {
    WHY="left in ${dir#"$T"/}: $left"
    return 1
  }
}

# verify_medium DIR: the re-sealed container and one of an older method verify (exit 0) and
# nothing on the medium changes.
verify_medium() {
  local dir=$1 before run password file method
  cp "$T/held/reseal.enc" "$dir/older.enc"
  before=$(tree_state "$MNT")
  for run in "pw-new:hundred kib.enc:(Sealed)" "pw:older.enc:(Aes128Cfb)"; do
    IFS=: read -r password file method <<<"$run"
    RC=0
    "$CLI" verify --password-fd 3 "$dir/$file" 3<"$T/$password" >"$OUT" 2>"$ERR" || RC=$?
    expect_exit 0 "verify $file" || return 1
    grep -qF "$method" "$OUT" || {
      WHY="verify of $file says: $(message_of "$OUT")"
      return 1
    }
  done
  [ "$(tree_state "$MNT")" = "$before" ] || {
    WHY="verifying changed the medium"
    return 1
  }
}

for row in "${FILESYSTEMS[@]}"; do
  read -r type mib trash <<<"$row"
  if ! fs_usable "$type"; then
    echo "skip re-seal on $type: $WHY"
    continue
  fi
  if ! mk_fs "$type" "rs-$type" "$mib"; then
    fail_case "re-seal on $type" "$WHY"
    continue
  fi
  SAMPLE_DIR=$T/ref
  if run_case "re-seal an Aes128Cfb container on $type" reseal_medium "$MNT" "$MNT/reseal"; then
    run_case "verify on $type" verify_medium "$MNT/reseal"
  fi
done

# A re-seal on exFAT (no hard links there: the trash gets a copy) killed at random moments: the
# name holds the old container, or a complete Sealed one while the old one is in a trash.
kill_reseal_once() { # kill_reseal_once TOP DIR MILLISECONDS
  local top=$1 dir=$2 ms=$3 pid name=thirty-mib.enc
  rm -rf "$top/.Trash-0" "$top/.Trash" "$HOME_TRASH"
  rm -f "$dir/$name"
  cp "$T/held/reseal-30.enc" "$dir/$name"
  "$CLI" reseal --password-fd 3 --new-password-fd 4 --quiet "$dir/$name" \
    3<"$T/pw" 4<"$T/pw-new" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -f "$dir/$name" ] || {
    WHY="the name holds nothing"
    return 1
  }
  cmp -s "$dir/$name" "$T/held/reseal-30.enc" && return 0
  rm -rf "$T/check"/*
  cp "$dir/$name" "$T/check/$name"
  RC=0
  "$CLI" decrypt --password-fd 3 --quiet --no-trash "$T/check/$name" 3<"$T/pw-new" 2>"$ERR" ||
    RC=$?
  expect_exit 0 "the name holds a new container, but decrypting it:" || return 1
  same_as "$T/check/thirty-mib" "$T/ref/thirty-mib" || return 1
  trashes_of "$top"
  in_trash "$dir/$name" "$T/held/reseal-30.enc" "${TRASHES[@]}" || {
    WHY="the name holds the new container and the old one is in no trash"
    return 1
  }
}

if ! fs_usable exfat; then
  echo "skip kills of a re-seal on exfat: $WHY"
elif ! mk_fs exfat kill-reseal-exfat 256; then
  fail_case "kills of a re-seal on exfat" "$WHY"
else
  dir=$MNT/work
  mkdir -p "$dir"
  cp "$T/ref/thirty-mib" "$dir/thirty-mib"
  cli "$ERR" encrypt --method Aes128Cfb "$dir/thirty-mib"
  cp "$dir/thirty-mib.enc" "$T/held/reseal-30.enc"
  # One run to the end sets the span the kills fall into.
  start=$(date +%s%N)
  RC=0
  "$CLI" reseal --password-fd 3 --new-password-fd 4 --quiet "$dir/thirty-mib.enc" \
    3<"$T/pw" 4<"$T/pw-new" 2>"$ERR" || RC=$?
  span=$((($(date +%s%N) - start) / 1000000))
  run_case "re-seal on exfat: a run to the end" expect_exit 0 reseal
  for ((k = 1; k <= KILLS; k++)); do
    ms=$((RANDOM * span / 32768 + 20))
    run_case "kill -9 of a re-seal on exfat after ${ms} ms (of ${span})" \
      kill_reseal_once "$MNT" "$dir" "$ms"
  done
fi

# A re-seal on an exFAT stick with room for the new container but not for the trash's copy of
# the old one: nothing is replaced, exit 1, and no partial copy is left in the trash.
reseal_trash_full() {
  local dir=$MNT/work free want=4608 left
  mkdir -p "$dir"
  cp "$T/ref/three-mib" "$dir/three-mib"
  cli "$ERR" encrypt --method Aes128Cfb "$dir/three-mib"
  expect_exit 0 encrypt || return 1
  cp "$dir/three-mib.enc" "$T/held/full-reseal.enc"
  # 4.5 MiB free: the new container fits, a copy of the old one beside it does not.
  free=$(df --output=avail -B1K "$MNT" | tail -1)
  if [ "$free" -gt "$want" ]; then
    dd if=/dev/zero of="$MNT/filler" bs=1K count=$((free - want)) status=none 2>/dev/null || true
    sync -f "$MNT"
  fi
  mark_run
  RC=0
  "$CLI" reseal --password-fd 3 --new-password-fd 4 --quiet "$dir/three-mib.enc" \
    3<"$T/pw" 4<"$T/pw-new" 2>"$ERR" || RC=$?
  expect_exit 1 reseal || return 1
  grep -qF "could not be kept in the trash" "$ERR" || {
    WHY="not the trash's copy failed: $(message_of "$ERR")"
    return 1
  }
  cmp -s "$dir/three-mib.enc" "$T/held/full-reseal.enc" || {
    WHY="the container in place changed"
    return 1
  }
  left=$(find "$MNT/.Trash-0" "$MNT/.Trash" -type f -printf '%P ' 2>/dev/null || true)
  [ -z "$left" ] || {
    WHY="left in the trash: $left"
    return 1
  }
  left=$(find "$dir" -maxdepth 1 -name '.sealer-*' -printf '%f ')
  [ -z "$left" ] || {
    WHY="left in ${dir#"$T"/}: $left"
    return 1
  }
}

if ! fs_usable exfat; then
  echo "skip a full exfat at the trash's copy: $WHY"
elif mk_fs exfat full-copy-exfat 16; then
  run_case "re-seal on a full exfat: no room for the trash's copy" reseal_trash_full
else
  fail_case "re-seal on a full exfat: no room for the trash's copy" "$WHY"
fi

# --- 13. a nested folder on a FUSE medium --------------------------------------------------

# encrypt --recursive turns every file below the folder into a container and leaves the folders
# as they are; decrypt --recursive brings the files back and the containers go to a trash.
recursive_medium() {
  local top=$1 dir=$1/tree rel
  local -a files=("top" "a/one" "a/b/two" "a/b/c/three" "d/four")
  for rel in "${files[@]}"; do
    mkdir -p "$dir/$(dirname "$rel")" "$T/ref/tree/$(dirname "$rel")"
    head -c $((RANDOM * 7)) /dev/urandom >"$T/ref/tree/$rel"
    cp "$T/ref/tree/$rel" "$dir/$rel"
  done
  mkdir -p "$dir/empty"
  local folders
  folders=$(cd "$dir" && find . -type d | sort)
  cli "$ERR" encrypt --recursive "$dir"
  expect_exit 0 "encrypt --recursive" || return 1
  for rel in "${files[@]}"; do
    if [ ! -f "$dir/$rel.enc" ] || [ -e "$dir/$rel" ]; then
      WHY="after encrypt --recursive: $rel is not a container alone"
      return 1
    fi
    cp "$dir/$rel.enc" "$T/held/tree-${rel//\//_}.enc"
  done
  [ "$(cd "$dir" && find . -type d | sort)" = "$folders" ] || {
    WHY="encrypt --recursive changed the folders"
    return 1
  }
  # A plain file beside the containers is no container: decryption leaves it alone.
  printf 'not a container\n' >"$dir/a/notes"
  cli "$ERR" decrypt --recursive "$dir"
  expect_exit 0 "decrypt --recursive" || return 1
  trashes_of "$top"
  for rel in "${files[@]}"; do
    same_as "$dir/$rel" "$T/ref/tree/$rel" || return 1
    in_trash "$dir/$rel.enc" "$T/held/tree-${rel//\//_}.enc" "${TRASHES[@]}" || {
      WHY="$rel.enc is in no trash"
      return 1
    }
  done
  [ "$(cat "$dir/a/notes")" = "not a container" ] || {
    WHY="decrypt --recursive touched a plain file"
    return 1
  }
  [ "$(cd "$dir" && find . -type d | sort)" = "$folders" ] || {
    WHY="decrypt --recursive changed the folders"
    return 1
  }
}

if ! fs_usable exfat; then
  echo "skip a nested folder on exfat: $WHY"
elif mk_fs exfat tree-exfat 64; then
  run_case "encrypt and decrypt --recursive of a nested folder (exfat)" recursive_medium "$MNT"
else
  fail_case "encrypt and decrypt --recursive of a nested folder (exfat)" "$WHY"
fi

echo "time: ${SECONDS} s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
