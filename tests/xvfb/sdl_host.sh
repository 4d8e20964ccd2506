#!/usr/bin/env bash
# The SDL host's unit tests that need a real display, run on Xvfb.
set -u
. "$(dirname "$0")/lib.sh"
tests=$1
start_xvfb 1024x768x24
"$tests" --gtest_filter='SdlHostOnADisplay.*' --gtest_brief=1 || fail "the SDL host's tests on a display failed"
echo ok
