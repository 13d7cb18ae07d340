#!/bin/sh
# Runs the random operation sequences for longer and with other seeds than
# CI does: the C++ sequences (in build/ and, when present, the sanitizer build
# build/asan/) and the Java ones under -Xcheck:jni.
#   scripts/random-sequences.sh [first-seed] [count] [steps]
set -eu
cd "$(dirname "$0")/.."
first=${1:-1000}
count=${2:-20}
steps=${3:-20000}
seed=$first
while [ "$seed" -lt $((first + count)) ]; do
    for dir in build build/asan; do
        exe=$dir/tests/robustness/robustness_tests
        [ -x "$exe" ] || continue
        echo "== $exe seed $seed, $steps steps"
        SOLVANTO_RANDOM_SEED=$seed SOLVANTO_RANDOM_STEPS=$steps "$exe" --gtest_brief=1
    done
    if [ -d build/java/test-classes ]; then
        echo "== Java seed $seed, $steps steps"
        jars=/usr/share/java
        java -Xcheck:jni -ea -Djava.library.path=build/binding -Dsolvanto.randomSeed=$seed \
            -Dsolvanto.randomSteps=$steps \
            -cp "$jars/junit-platform-console-standalone.jar:build/java/classes:build/java/test-classes:$jars/jogl2.jar:$jars/gluegen2-rt.jar" \
            org.junit.platform.console.ConsoleLauncher --disable-banner --details=summary \
            --select-class=com.korvalent.pqm.RandomSequenceTest
    fi
    seed=$((seed + 1))
done
