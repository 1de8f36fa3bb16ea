/**
 * Readable names for session ids. Spotify is matched anywhere in the id, then
 * the browsers by the one list that also tells the lookup which sessions are
 * browsers; MPRIS ids of other Linux players are their bus name's last part,
 * often with an instance suffix that means nothing to a user.
 */
import { browserOf } from '../../lyrics/browsers';

const LINUX_PLAYERS: Readonly<Record<string, string>> = {
  vlc: 'VLC',
  mpv: 'mpv',
  rhythmbox: 'Rhythmbox',
  clementine: 'Clementine',
  strawberry: 'Strawberry',
  audacious: 'Audacious',
  lollypop: 'Lollypop',
  elisa: 'Elisa',
  amarok: 'Amarok',
  quodlibet: 'Quod Libet',
  deadbeef: 'DeaDBeeF',
  cmus: 'cmus',
  mpd: 'MPD',
  ncspot: 'ncspot',
  totem: 'Videos',
  celluloid: 'Celluloid',
  smplayer: 'SMPlayer',
  kodi: 'Kodi',
  tauon: 'Tauon',
  amberol: 'Amberol',
  gnome_music: 'GNOME Music',
  'gnome-music': 'GNOME Music',
  haruna: 'Haruna',
  juk: 'JuK',
  playerctld: 'playerctld',
  demo: 'Demo player',
};

/**
 * The part of an id that names the player: without an ".instance…" part, the
 * first part ("vlc" of "vlc.instance42"), or the last of a reverse domain name
 * ("Amberol" of "io.bassi.Amberol").
 */
function baseName(id: string): string {
  const parts = id.split('.').filter((part) => !/^instance/i.test(part));
  return (parts.length >= 3 ? parts.at(-1) : parts[0]) ?? '';
}

export function playerName(id: string): string {
  if (id.toLowerCase().includes('spotify')) return 'Spotify';
  const browser = browserOf(id);
  if (browser !== undefined) return browser.name;
  const base = baseName(id);
  return LINUX_PLAYERS[base.toLowerCase()] ?? (base === '' ? id : base);
}
