// Keyed patching of a long list of plain DOM elements. A snapshot can hold thousands of
// stars; patching their elements directly keeps each update within a frame, where a
// component per star would not.

export interface KeyedSpec<T, E extends Element> {
  key(item: T, index: number): string | number;
  create(item: T): E;
  update(element: E, item: T): void;
}

export type KeyedCache<E extends Element> = Map<string | number, E>;

/**
 * Makes `parent`'s children one element per item, in item order: elements of keys still
 * present are updated in place, new keys get new elements, gone keys lose theirs.
 * `parent` must hold nothing else. Returns the cache to pass to the next call.
 */
export function patchKeyed<T, E extends Element>(
  parent: Element,
  items: readonly T[],
  spec: KeyedSpec<T, E>,
  cache: KeyedCache<E>,
): KeyedCache<E> {
  const keys: (string | number)[] = new Array(items.length);
  const wanted = new Set<string | number>();
  for (let i = 0; i < items.length; i++) {
    let k = spec.key(items[i], i);
    // A repeated key would leave an orphan element behind; give it a key of its own.
    if (wanted.has(k)) k = `${k}\u0000${i}`;
    keys[i] = k;
    wanted.add(k);
  }
  // Remove gone elements first, so that the ones that stay need no moving.
  for (const [k, el] of cache) if (!wanted.has(k)) el.remove();

  const next: KeyedCache<E> = new Map();
  let cursor = parent.firstChild;
  for (let i = 0; i < items.length; i++) {
    let el = cache.get(keys[i]);
    if (el) spec.update(el, items[i]);
    else el = spec.create(items[i]);
    next.set(keys[i], el);
    if (el === cursor) cursor = cursor.nextSibling;
    else parent.insertBefore(el, cursor);
  }
  return next;
}

/** Sets an attribute only when its text changes. */
export function setAttr(el: Element, name: string, value: string): void {
  if (el.getAttribute(name) !== value) el.setAttribute(name, value);
}

/** Sets a text only when it changes. */
export function setText(node: Node, value: string): void {
  if (node.textContent !== value) node.textContent = value;
}
