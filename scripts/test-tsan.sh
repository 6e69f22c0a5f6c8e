#!/usr/bin/env bash
# Builds the face engine's tests with ThreadSanitizer in build-tsan/ (only
# the faceengine target and its test programs) and runs the thread tests,
# the region analysis, whose eye measures run on two workers, skin
# smoothing, whose blend runs on a pool of four, and the whole-image
# correction (two measuring workers, four band threads); fails on
# any failed test or reported race.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tree="$here/build-tsan"

cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
# The thread sanitizer's runtime has the same __tls_get_addr defect as the
# address sanitizer's (see scripts/sanitizer-env.sh): it would reset the
# shadow of a wild range. Off for the build's tools and the tests alike.
export TSAN_OPTIONS="intercept_tls_get_addr=0 ${TSAN_OPTIONS:-}"
cmake --build "$tree" -j "${JOBS:-4}" --target faceengine_test faceengine_warp_test faceengine_regions_test \
  faceengine_eye_positions_test faceengine_smooth_test faceengine_correction_test

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$tree/tests/faceengine_test" --gtest_filter='SfbThreadPool.*:SfbWorker.*:ThreadStartFailure.*'
"$tree/tests/faceengine_warp_test" --gtest_filter='SfbWarpApply.*'
"$tree/tests/faceengine_regions_test" --gtest_filter='SfbRegions.*:SfbRegionParts.*'
"$tree/tests/faceengine_eye_positions_test" --gtest_filter='EyeCirclePosition.*'
"$tree/tests/faceengine_smooth_test" --gtest_filter='SfbSmoothSkinStage.TwoEngines*:SfbSmoothSkinStage.ThroughProcess:SfbSmoothSkinStage.Situations'
"$tree/tests/faceengine_correction_test" --gtest_filter='WholeImageCorrection.*:SfbEngineImageCorrection.*'
# Skin toning's table application in bands on four threads.
cmake --build "$tree" -j "${JOBS:-4}" --target faceengine_skin_toning_test
"$tree/tests/faceengine_skin_toning_test" --gtest_filter='SkinToneApplication.*:SkinToningStage.*'
