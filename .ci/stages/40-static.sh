#!/usr/bin/env bash
# Static checks: clang-tidy with the checked-in .clang-tidy, cppcheck, the
# checked-in .clang-format, and ESLint (pinned in web/package.json) over the
# page's modules and the browser tests. Any finding, or any file not
# formatted, fails.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages clang) "clang-tidy-$CLANG_VERSION" "clang-format-$CLANG_VERSION" cppcheck python3

# The compile commands of every program of the project, tests and fuzz replays
# included, as the clang build compiles them.
ci_build clang
commands=$(ci_build_dir clang)
sources="$PWD/(src|tests|fuzz|examples|bench|cmake|web)/"

echo "--- clang-tidy"
"run-clang-tidy-$CLANG_VERSION" -clang-tidy-binary "clang-tidy-$CLANG_VERSION" -p "$commands" -quiet -j "$JOBS" "$sources"

echo "--- cppcheck"
# Suppressed by name, each for a reason:
#   useStlAlgorithm: it proposes std::accumulate and the like for short loops that read more plainly as they are.
#   shadowFunction: it flags a local variable named like a function of the namespace (a run's result
#     called `run`); -Wshadow already covers what hides a variable, and no call is hidden here.
cppcheck --project="$commands/compile_commands.json" --std=c++17 \
    --enable=warning,style,performance,portability --library=googletest --inline-suppr \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm --suppress=shadowFunction \
    --error-exitcode=1 --quiet -j "$JOBS" --template='{file}:{line}: {severity}: {message} [{id}]'

echo "--- clang-format"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "clang-format-$CLANG_VERSION" --dry-run --Werror
echo "--- eslint"
# A node from elsewhere than Debian brings its own npm, which Debian's npm
# package would conflict with; Debian's node comes without one.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm
npm ci --prefix web --no-audit --no-fund --loglevel=error
web/node_modules/.bin/eslint --max-warnings 0 -c web/eslint.config.js web tests/web
echo "static checks: no findings"
