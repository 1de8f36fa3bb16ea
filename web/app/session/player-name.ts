/**
 * Readable names for session ids. The four well-known ones come first and are
 * matched anywhere in the id; MPRIS ids of other Linux players are their bus
 * name's last part, often with an instance suffix that means nothing to a user.
 */
const WELL_KNOWN: readonly [string, string][] = [
  ['spotify', 'Spotify'],
  ['msedge', 'Microsoft Edge'],
  ['chrome', 'Google Chrome'],
  ['firefox', 'Firefox'],
];

const LINUX_PLAYERS: Readonly<Record<string, string>> = {
  chromium: 'Chromium',
  brave: 'Brave',
  vivaldi: 'Vivaldi',
  opera: 'Opera',
  epiphany: 'GNOME Web',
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
  plasma_browser_integration: 'Plasma Browser Integration',
  playerctld: 'playerctld',
  demo: 'Demo player',
};

/** Drops ".instance…" and the like: everything from the first dot on. */
function baseName(id: string): string {
  const dot = id.indexOf('.');
  return dot < 0 ? id : id.slice(0, dot);
}

export function playerName(id: string): string {
  const lower = id.toLowerCase();
  for (const [needle, name] of WELL_KNOWN) {
    if (lower.includes(needle)) return name;
  }
  const base = baseName(id);
  return LINUX_PLAYERS[base.toLowerCase()] ?? (base === '' ? id : base);
}
