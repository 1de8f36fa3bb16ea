// @vitest-environment node
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { lineCount, longFunctions, MAX_FILE_LINES, oversizedSources, shippedModules } from './source-size';

const webRoot = fileURLToPath(new URL('..', import.meta.url));
const body = (lines: number): string => Array.from({ length: lines - 2 }, (_, i) => `  step(${i});`).join('\n');

describe('the size of the page’s sources', () => {
  it.each([
    ['a function declaration', (n: number) => `function long() {\n${body(n)}\n}\n`, 'long'],
    ['an arrow function held by a constant', (n: number) => `const held = () => {\n${body(n)}\n};\n`, 'held'],
    ['a method', (n: number) => `class A {\n  method() {\n${body(n)}\n  }\n}\n`, 'method'],
    ['a closure inside a short call', (n: number) => `run(() => {\n${body(n)}\n});\n`, '(anonymous)'],
  ])('counts %s from its first line to its last', (_kind, make, name) => {
    expect(longFunctions('x.ts', make(80))).toEqual([]);
    expect(longFunctions('x.ts', make(81))).toEqual([{ file: 'x.ts', name, lines: 81 }]);
  });

  it('counts an outer function whole, with the functions inside it', () => {
    const text = `function outer() {\n  const inner = () => 1;\n${body(80)}\n}\n`;
    expect(longFunctions('x.ts', text).map((found) => found.name)).toEqual(['outer']);
  });

  it.each([
    ['', 0],
    ['a\n', 1],
    ['a\nb', 2],
    ['a\nb\n', 2],
  ])('counts the lines of %j as %i', (text, lines) => {
    expect(lineCount(text)).toBe(lines);
  });

  it('reads the shipped modules, not the tests, fixtures or tools', () => {
    const modules = shippedModules(webRoot).map((path) => path.slice(webRoot.length));
    expect(modules).toContain('main.ts');
    expect(modules.some((path) => path.startsWith('app/'))).toBe(true);
    expect(modules.filter((path) => /\.test\.ts$|\.fixture\.ts$|\/fixtures\/|^tools\/|^testing\//.test(path))).toEqual([]);
  });

  it(`keeps every shipped file within ${MAX_FILE_LINES} lines and every function within its limit`, () => {
    expect(oversizedSources(webRoot)).toEqual({ files: [], functions: [] });
  });
});
