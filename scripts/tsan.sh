#!/usr/bin/env bash
# Builds the effect routines' and the effect dialogs' tests with ThreadSanitizer in a build
# folder of their own (it cannot share one with AddressSanitizer) and runs the tests whose
# work runs on worker threads: the banded pixel routines, the preview workers that a slider
# change stops, the whole-picture runs of OK and of the full-screen preview, and the vector
# burn's layers made side by side on Qt's pool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BLC_TSAN_BUILD:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBLC_SANITIZE_THREAD=ON \
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DBLC_BUILD_TESTS=ON -DBLC_WERROR=ON >/dev/null
cmake --build "$build" -j"${BLC_TSAN_JOBS:-$(nproc)}" --target test_effects test_editor test_vector
# CI's disk is small: the object files are not needed once the two programs have linked.
if [ -n "${BLC_CI_LEAN:-}" ]; then
  find "$build" -name '*.o' -delete
fi
export QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0
# Qt and GLib are not built with the sanitizer: their own memory accesses are left out (the
# locking inside Qt's thread pool would not be seen), while every access of our code counts,
# whoever calls it.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
"$build/tests/editor/effects/test_effects" --gtest_brief=1
"$build/tests/editor/test_editor" --gtest_brief=1 \
  --gtest_filter='Colors.AWorkerHeld*:Colors.LightingOk*:SharpBlur.ThePostedEvents*:SharpBlur.*FullScreen*:SharpBlur.OkReuses*'
"$build/tests/drawboard/vector/test_vector" --gtest_brief=1 \
  --gtest_filter='VectParallel.*:VectLayered.LayersMadeSideBySide*'
echo "tsan: the worker tests ran clean"
