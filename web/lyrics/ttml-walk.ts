/**
 * One pass over a DOM tree, every node entered once and every element left
 * once, without recursion: nesting depth is the document's choice, and a
 * reader that walks a subtree again per element turns a nested document into
 * quadratic work.
 */

/** How many nodes a reader touched; tests hold readers to a small multiple of the tree's size. */
export interface WalkCount {
  visits: number;
}

export interface TreeVisitor<F> {
  /** Called on each node below the root, in document order; answers the frame its children see. */
  enter(node: Node, parent: F): F;
  /** Called on each node after its children, with the frame `enter` gave it. */
  leave(node: Node, frame: F): void;
}

/** Walks every node below `root` (the root itself is not visited). */
export function walkTree<F>(root: Node, rootFrame: F, visitor: TreeVisitor<F>, count?: WalkCount): void {
  // The frames of the open ancestors; `parent` is the innermost one's.
  const open: F[] = [];
  let parent = rootFrame;
  let node: Node | null = root.firstChild;
  while (node !== null) {
    if (count) count.visits += 1;
    const frame = visitor.enter(node, parent);
    const child = node.firstChild;
    if (child !== null) {
      open.push(parent);
      parent = frame;
      node = child;
      continue;
    }
    visitor.leave(node, frame);
    let current: Node = node;
    node = current.nextSibling;
    while (node === null) {
      const up = current.parentNode;
      if (up === null || up === root) break;
      visitor.leave(up, parent);
      parent = open.pop() as F;
      current = up;
      node = current.nextSibling;
    }
  }
}
