// Readings of a process and its descendants from /proc: memory (PSS) and CPU time.
import { readFileSync, readdirSync } from 'node:fs';

const TICKS_PER_SECOND = 100;

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold blanks and parentheses; the fields after its last ")" do not.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

/** The pid and every living descendant of it. */
export function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const parent = parentOf(name);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
  }
  const tree = [];
  const stack = [root];
  while (stack.length > 0) {
    const pid = stack.pop();
    tree.push(pid);
    stack.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** The command names of the tree, for the report. */
export function commandNames(pids) {
  return pids.map((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    } catch {
      return '?';
    }
  });
}

function rollupKiB(pids, fields) {
  let total = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      for (const field of fields) total += Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

/**
 * Proportional set size of the processes, in KiB. Shared libraries count in shares, so the
 * figure moves a little with whatever else maps them on the machine, such as other WebKit apps.
 */
export const pssKiB = (pids) => rollupKiB(pids, ['Pss']);

/** Memory only these processes hold (unique set size), in KiB: steady whatever else runs. */
export const ussKiB = (pids) => rollupKiB(pids, ['Private_Clean', 'Private_Dirty']);

/**
 * Anonymous memory of the processes (heaps, arenas, GL and image buffers) in KiB, resident or
 * swapped: what they hold themselves, whatever else on the machine maps their libraries.
 */
export const anonymousKiB = (pids) => rollupKiB(pids, ['Anonymous', 'Swap']);

/** User plus system CPU time the processes used so far (all their threads), in seconds. */
export function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks / TICKS_PER_SECOND;
}

/** The WebKit process of the tree whose command name starts with `prefix`. */
export function findChild(root, prefix) {
  const pids = processTree(root);
  const names = commandNames(pids);
  const index = names.findIndex((name) => name.startsWith(prefix));
  return index < 0 ? undefined : pids[index];
}

/** glibc gives each thread arena heaps of at most this size, each starting on a multiple of it. */
const ARENA_HEAP_BYTES = 64 * 1024 * 1024;

/**
 * PSS of one process by kind of mapping, in KiB: the main malloc heap, the heaps of malloc's
 * thread arenas, other anonymous mappings (GL, image and canvas buffers, large allocations
 * malloc maps alone), memfd and shared-memory files, and mapped files.
 */
export function pssByKind(pid) {
  const kinds = { heap: 0, arenas: 0, anonymous: 0, shared: 0, files: 0 };
  let kind = 'anonymous';
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return kinds;
  }
  for (const line of text.split('\n')) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (header) {
      const name = header[3];
      if (name === '[heap]') kind = 'heap';
      else if (name === '') kind = isArenaHeap(BigInt(`0x${header[1]}`), BigInt(`0x${header[2]}`)) ? 'arenas' : 'anonymous';
      else if (name.startsWith('[')) kind = 'anonymous';
      else if (name.startsWith('/memfd:') || name.startsWith('/dev/shm') || name.includes('(deleted)')) kind = 'shared';
      else kind = 'files';
      continue;
    }
    const pss = /^Pss:\s+(\d+)/.exec(line);
    if (pss) kinds[kind] += Number(pss[1]);
  }
  return kinds;
}

/**
 * Whether an anonymous mapping is the used part of a thread arena's heap: it starts on a heap
 * boundary and stays within one heap. Other mappings rarely start there and fill no more.
 */
function isArenaHeap(start, end) {
  const heap = BigInt(ARENA_HEAP_BYTES);
  return start % heap === 0n && end - start <= heap;
}
