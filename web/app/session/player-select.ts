import type { MediaSession } from './media-session';
import { playerName } from './player-name';

export function sameIdSequence(a: readonly MediaSession[], b: readonly MediaSession[]): boolean {
  return a.length === b.length && a.every((session, i) => session.id === b[i]?.id);
}

/**
 * Refills the player select: automatic detection, the sessions in the host's
 * order, and a chosen player that has gone away as "(disconnected)", so the
 * user's choice stays visible and comes back when the player does.
 */
export function rebuildPlayerSelect(select: HTMLSelectElement, sessions: readonly MediaSession[], playerMode: string): void {
  const document = select.ownerDocument;
  const option = (text: string, value: string): HTMLOptionElement => {
    const made = document.createElement('option');
    made.value = value;
    made.textContent = text;
    return made;
  };
  const options = [option('Automatic detection', 'auto')];
  for (const session of sessions) options.push(option(playerName(session.id), session.id));
  if (playerMode !== 'auto' && !sessions.some((session) => session.id === playerMode)) {
    options.push(option(`${playerName(playerMode)} (disconnected)`, playerMode));
  }
  select.replaceChildren(...options);
  select.value = playerMode;
}
