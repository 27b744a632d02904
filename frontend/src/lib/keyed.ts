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
 * `parent` must hold nothing else. Consumes `cache`; returns the one for the next call.
 */
export function patchKeyed<T, E extends Element>(
  parent: Element,
  items: readonly T[],
  spec: KeyedSpec<T, E>,
  cache: KeyedCache<E>,
): KeyedCache<E> {
  const next: KeyedCache<E> = new Map();
  const order: E[] = new Array(items.length);
  for (let i = 0; i < items.length; i++) {
    let k = spec.key(items[i], i);
    // A repeated key would leave an orphan element behind; give it a key of its own.
    if (next.has(k)) k = `${k}\u0000${i}`;
    let el = cache.get(k);
    if (el) {
      cache.delete(k);
      spec.update(el, items[i]);
    } else {
      el = spec.create(items[i]);
    }
    next.set(k, el);
    order[i] = el;
  }
  // What is left in the old cache has gone; removing it first leaves the rest in place.
  for (const el of cache.values()) el.remove();

  let cursor = parent.firstChild;
  for (const el of order) {
    if (el === cursor) cursor = cursor.nextSibling;
    else parent.insertBefore(el, cursor);
  }
  return next;
}
