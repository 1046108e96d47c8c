// The page's modules and the browser tests, checked in CI's static stage:
// ESLint's recommended rules, and each file's globals as where it runs.
import js from '@eslint/js';
import globals from 'globals';

// Its base is the repository's root, so that one run checks both folders.
export default [
    { basePath: '..' },
    { ignores: ['**/node_modules/**'] },
    js.configs.recommended,
    {
        files: ['web/*.js'],
        languageOptions: {
            sourceType: 'module',
            globals: {
                ...globals.browser,
                // tagfind-core.js, the compiled core, is the script before the page's own.
                createTagfind: 'readonly',
            },
        },
    },
    {
        // The build's and the tests' own scripts run in node; the tests'
        // callbacks that run in the page see the browser's globals too.
        files: ['web/*.mjs', 'tests/web/**/*.mjs'],
        languageOptions: {
            sourceType: 'module',
            globals: { ...globals.node, ...globals.browser },
        },
    },
    {
        rules: {
            'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
        },
    },
];
