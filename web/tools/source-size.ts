/**
 * Measures the page's shipped sources with the TypeScript compiler's own parser, so a file or
 * a function that has grown past what a reader can hold at once is named by `npm test`.
 */
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';

export const MAX_FILE_LINES = 400;
export const MAX_FUNCTION_LINES = 80;

/** The folders whose modules ship in the page. */
const SHIPPED_ROOTS = ['app', 'lyrics', 'render'];

export interface Oversize {
  readonly file: string;
  readonly name: string;
  readonly lines: number;
}

const isShippedModule = (name: string): boolean =>
  name.endsWith('.ts') && !name.endsWith('.test.ts') && !name.endsWith('.fixture.ts') && !name.endsWith('.d.ts');

function modulesUnder(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'fixtures' ? [] : modulesUnder(path);
    return isShippedModule(entry.name) ? [path] : [];
  });
}

/** The page's shipped modules below `webRoot`: its entry and the rooms it imports. */
export function shippedModules(webRoot: string): string[] {
  return [join(webRoot, 'main.ts'), ...SHIPPED_ROOTS.flatMap((root) => modulesUnder(join(webRoot, root)))];
}

function functionName(node: ts.Node, source: ts.SourceFile): string {
  const named = node as ts.Node & { name?: ts.Node };
  if (named.name !== undefined) return named.name.getText(source);
  const parent = node.parent;
  if (ts.isVariableDeclaration(parent) || ts.isPropertyAssignment(parent) || ts.isPropertyDeclaration(parent)) {
    return parent.name.getText(source);
  }
  return ts.isConstructorDeclaration(node) ? 'constructor' : '(anonymous)';
}

const isFunction = (node: ts.Node): node is ts.FunctionLikeDeclaration =>
  ts.isFunctionDeclaration(node) ||
  ts.isFunctionExpression(node) ||
  ts.isArrowFunction(node) ||
  ts.isMethodDeclaration(node) ||
  ts.isConstructorDeclaration(node) ||
  ts.isGetAccessorDeclaration(node) ||
  ts.isSetAccessorDeclaration(node);

/** Every function of one source text longer than `limit` lines, its whole body counted. */
export function longFunctions(file: string, text: string, limit = MAX_FUNCTION_LINES): Oversize[] {
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true);
  const found: Oversize[] = [];
  const visit = (node: ts.Node): void => {
    if (isFunction(node)) {
      const first = source.getLineAndCharacterOfPosition(node.getStart(source)).line;
      const last = source.getLineAndCharacterOfPosition(node.getEnd()).line;
      const lines = last - first + 1;
      if (lines > limit) found.push({ file, name: functionName(node, source), lines });
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** The line count of a source text, as an editor shows it. */
export const lineCount = (text: string): number =>
  text === '' ? 0 : text.split('\n').length - (text.endsWith('\n') ? 1 : 0);

/** Every shipped file over its limit and every function over its limit, named from `webRoot`. */
export function oversizedSources(webRoot: string): { files: Oversize[]; functions: Oversize[] } {
  const files: Oversize[] = [];
  const functions: Oversize[] = [];
  for (const path of shippedModules(webRoot)) {
    const text = readFileSync(path, 'utf8');
    const file = relative(webRoot, path);
    const lines = lineCount(text);
    if (lines > MAX_FILE_LINES) files.push({ file, name: file, lines });
    functions.push(...longFunctions(file, text));
  }
  return { files, functions };
}
