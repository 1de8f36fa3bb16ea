/**
 * The front end's main module: builds the page, polls the host for media
 * sessions, follows one, estimates its position between polls and hands the
 * lyrics and the position to both renderers on every animation frame. While
 * nothing moves the frame loop rests, and anything that may change the picture
 * wakes it.
 */
import { failureText } from '../lyrics/failure-text';
import { LyricView, REBUILD_INDEX } from '../render/lyric-view';
import { ArtworkAmbience } from './look/artwork';
import type { HostBridge } from './host-bridge';
import { createLyricLookup } from './lookup/lookup';
import { LyricOffsets } from './lookup/lyric-offsets';
import { PageFrame } from './page/frame';
import { buildPage } from './page/markup';
import { idlePlaceholder, trackKey, type MediaSession } from './session/media-session';
import { findPageElements, type PageElements } from './page/page-elements';
import { playerName } from './session/player-name';
import { rebuildPlayerSelect, sameIdSequence } from './session/player-select';
import { initialPageState, WAITING_FOR_MUSIC, type PageState } from './page-state';
import type { ArtworkController, CreateLyricStage, LyricLookup, LyricStage, Settings, ShellContext } from './seams';
import { chooseSession } from './session/session-choice';
import { DECLINED_STATUS, readSessions } from './session/session-answer';
import { createSettings } from './settings/settings';
import { TimingTools } from './lookup/timing-tools';
import { installWindowControls } from './page/window-controls';
import { readHostMarker } from './page/host-marker';
import { platformTexts, type PlatformTexts } from './page/platform-words';
import { StatusLine } from './page/status-line';
import { LyricStrip } from './strip/lyric-strip';
import { LyricsReporter } from './strip/lyrics-report';
import { installWakers } from './page/wakers';
import { SideLightPainter } from './look/side-lights';

const FIRST_LOOP_DELAY_MS = 1000;
const LOOP_PAUSE_MS = 500;

/** Writes a text only when it differs: even an equal text replaces the node, which is laid out and repainted. */
function writeText(element: HTMLElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

export interface ShellEnvironment {
  document: Document;
  window: Window;
  host: HostBridge | null;
  storage: Storage;
  loadStage: () => Promise<{ createLyricStage: CreateLyricStage }>;
}

export class Shell implements ShellContext {
  readonly state: PageState;
  readonly elements: PageElements;
  readonly host: HostBridge | null;
  readonly lyricView: LyricView;
  readonly settings: Settings;
  readonly lookup: LyricLookup;
  readonly timing: TimingTools;
  artwork: ArtworkController | null = null;
  stage: LyricStage | null = null;
  private closing = false;
  private readonly frame: PageFrame;
  private frameRequested = false;
  private stageSizeObserver: ResizeObserver | null = null;
  private readonly texts: PlatformTexts;
  private readonly statusLine: StatusLine;
  private readonly strip: LyricStrip;
  private sideLights: SideLightPainter | null = null;

  constructor(private readonly environment: ShellEnvironment) {
    const { document } = environment;
    this.host = environment.host;
    const app = document.querySelector<HTMLElement>('#app');
    if (app === null) throw new Error('The page has no #app');
    const marker = readHostMarker(environment.window);
    this.texts = platformTexts(marker.platform);
    buildPage(app, marker.platform);
    this.elements = findPageElements(document);
    this.state = initialPageState(environment.window.performance.now());
    this.statusLine = new StatusLine(this.elements.status, this.state, marker.notice);
    this.statusLine.show('');
    this.lyricView = new LyricView(this.elements.lyricStack);
    this.strip = new LyricStrip({
      document,
      host: this.host,
      storage: environment.storage,
      showStatus: this.showStatus,
      wake: this.wakeFrames,
      immersive: () => this.state.immersive,
    });
    this.frame = new PageFrame({
      state: this.state,
      elements: this.elements,
      lyricView: this.lyricView,
      stage: () => this.stage,
      strip: this.strip,
      reporter: new LyricsReporter(this.host),
    });
    this.settings = createSettings(this, environment.storage);
    this.lookup = createLyricLookup(this);
    this.timing = new TimingTools(
      {
        state: this.state,
        elements: this.elements,
        host: this.host,
        showStatus: this.showStatus,
        pollSessions: () => this.pollSessions(),
        now: () => environment.window.performance.now(),
        lineAt: (target) => this.lyricView.lineAt(target),
        stageTimeAt: (x, y) => this.stage?.timeAt?.(x, y),
      },
      new LyricOffsets(environment.storage),
    );
  }

  /** Start-up, in the order the rest of the page relies on. */
  start(): void {
    const { window } = this.environment;
    this.settings.readControlSettings();
    this.state.playerMode = this.settings.storedPlayerMode();
    this.afterFirstPaint(() => this.loadStageInBackground());
    this.settings.startReducedMotion();
    this.lyricView.observe(this.environment.document.fonts);
    this.state.current = idlePlaceholder();
    this.state.syncState = WAITING_FOR_MUSIC;
    const artwork = new ArtworkAmbience(
      this.elements.albumCover,
      this.elements.stage,
      (session) => this.fetchArtwork(session),
      () => this.reducedMotion(),
    );
    this.artwork = artwork;
    const lights = this.elements.stage.querySelector<HTMLElement>('.side-lights');
    if (lights !== null) this.sideLights = new SideLightPainter(window, lights, this.elements.stage);
    this.settings.readAmbience(artwork);
    this.installHandlers(artwork);
    this.settings.applyStyleAndAccent();
    this.followSession();
    // The first answer cannot be in before the first frame; asking only after it keeps the host's
    // and the players' work for it off the two cores that frame is drawn with.
    this.afterFirstPaint(() => void this.pollSessions());
    this.settings.applyReducedMotion();
    window.addEventListener('pagehide', () => this.leave(), { once: true });
    window.setTimeout(() => void this.pollLoop(), FIRST_LOOP_DELAY_MS);
    this.requestFrame();
  }

  showStatus = (text: string): void => {
    this.statusLine.show(text);
  };

  reducedMotion(): boolean {
    return this.state.reducedMotion;
  }

  invalidateLineWindow(): void {
    this.lyricView.renderedIndex = REBUILD_INDEX;
    this.wakeFrames();
  }

  resetRenderers(): void {
    this.lyricView.reset();
    this.stage?.clear();
    this.wakeFrames();
  }

  markLoading(): void {
    this.frame.setTimingMode('loading');
    this.wakeFrames();
  }

  /** Brings the resting frame loop back for a few frames at least. */
  wakeFrames = (): void => {
    this.frame.disturb();
    this.requestFrame();
  };

  /** Looks the followed track up afresh, even when its identity is the one already shown. */
  lookUpAgain(): void {
    const { state } = this;
    if (state.followedId === '') return;
    state.trackKey = trackKey(state.current);
    void this.lookup.lookUpLyrics(state.current);
  }

  /** One poll of `media_sessions` and its consequences; never throws. */
  async pollSessions(): Promise<void> {
    try {
      await this.readSessionsAndFollow();
    } finally {
      // One frame after every poll: it sees what the poll changed, and it also catches a change
      // nothing woke the loop for (a drawing context restored, a system preference).
      this.requestFrame();
      this.frame.reportAt(this.environment.window.performance.now());
    }
  }

  private async readSessionsAndFollow(): Promise<void> {
    const { elements, state, host } = this;
    if (host === null) {
      writeText(elements.bridgeStatus, this.texts.previewNotice);
      return;
    }
    let sessions: MediaSession[];
    try {
      sessions = readSessions(await host.invoke('media_sessions'));
    } catch (error) {
      const text = failureText(error);
      writeText(elements.bridgeStatus, `Bridge error: ${text}`);
      this.showStatus(this.texts.bridgeError(text));
      return;
    }
    const previous = state.sessions;
    state.sessions = sessions;
    if (!sameIdSequence(previous, sessions)) rebuildPlayerSelect(elements.sources, sessions, state.playerMode);
    const chosen =
      state.playerMode === 'auto'
        ? chooseSession(sessions, state.followedId, previous)
        : sessions.find((session) => session.id === state.playerMode);
    const chosenId = chosen?.id ?? '';
    if (chosenId !== state.followedId) {
      state.followedId = chosenId;
      this.followSession();
    }
    writeText(elements.bridgeStatus, this.texts.bridgeConnected(sessions.length));
    const followed = sessions.find((session) => session.id === state.followedId);
    if (state.followedId === '' || followed === undefined) return;
    state.current = followed;
    this.startLookupOnNewTrack(followed);
    state.positionAnchor = followed.position;
    state.anchorTime = this.environment.window.performance.now();
    this.refreshTrackDisplay();
  }

  /** Binds the player to the followed id; a session it binds is always looked up afresh. */
  followSession(): void {
    const { state } = this;
    this.lookup.cancelLookup();
    const followed = state.sessions.find((session) => session.id === state.followedId);
    if (state.followedId === '' || followed === undefined) {
      this.lookup.clearLyrics();
      // No track's lyrics are shown: whatever is followed next is a new track.
      state.trackKey = '';
      state.current = idlePlaceholder();
      state.positionAnchor = 0;
      state.syncState = WAITING_FOR_MUSIC;
      this.showStatus(this.texts.idleStatus);
      this.refreshTrackDisplay();
      return;
    }
    state.current = followed;
    state.positionAnchor = followed.position;
    state.anchorTime = this.environment.window.performance.now();
    this.invalidateLineWindow();
    this.lookUpAgain();
    this.refreshTrackDisplay();
  }

  refreshTrackDisplay(): void {
    const { elements, state } = this;
    const session = state.current;
    this.artwork?.track(session);
    const playing = session.playing ? 'true' : 'false';
    if (elements.stage.getAttribute('data-playing') !== playing) elements.stage.setAttribute('data-playing', playing);
    writeText(elements.trackTitle, session.title === '' ? 'Untitled media' : session.title);
    writeText(elements.trackArtist, session.artist === '' ? session.id : session.artist);
    writeText(elements.sourceLabel, session.id === '' ? 'AUTO DETECT' : playerName(session.id).toUpperCase());
    writeText(elements.toggle, session.playing ? '\u2161' : '\u25b6');
    const idle = session.id === '';
    for (const button of [elements.toggle, elements.previous, elements.next]) button.disabled = idle;
    writeText(elements.syncLabel, state.syncState);
    this.timing.refresh();
  }

  renderFrame(frameTime: number): void {
    this.frameRequested = false;
    if (!this.frame.draw(frameTime)) this.requestFrame();
  }

  private requestFrame(): void {
    if (this.frameRequested || this.closing) return;
    this.frameRequested = true;
    this.environment.window.requestAnimationFrame((time) => this.renderFrame(time));
  }

  private startLookupOnNewTrack(session: MediaSession): void {
    const key = trackKey(session);
    if (key === this.state.trackKey) return;
    this.state.trackKey = key;
    void this.lookup.lookUpLyrics(session);
  }

  private async pollLoop(): Promise<void> {
    const { window } = this.environment;
    for (;;) {
      await this.pollSessions();
      await new Promise<void>((resolve) => window.setTimeout(resolve, LOOP_PAUSE_MS));
    }
  }

  private fetchArtwork(session: MediaSession): Promise<string | null> {
    if (this.host === null) return Promise.resolve(null);
    return this.host.invoke('media_artwork', { ...session }).then((answer) => (typeof answer === 'string' ? answer : null));
  }

  private async transport(action: 'toggle' | 'previous' | 'next'): Promise<void> {
    const { host, state } = this;
    if (host === null || state.followedId === '') return;
    try {
      const accepted = await host.invoke('media_control', { id: state.followedId, action });
      if (accepted === false) this.showStatus(DECLINED_STATUS);
    } catch (error) {
      this.showStatus(failureText(error));
      return;
    }
    await this.pollSessions();
  }

  private choosePlayer(): void {
    const { state, elements } = this;
    state.playerMode = elements.sources.value;
    this.settings.storePlayerMode(state.playerMode);
    state.followedId =
      state.playerMode === 'auto' ? (chooseSession(state.sessions, state.followedId, [])?.id ?? '') : state.playerMode;
    this.followSession();
  }

  private installHandlers(artwork: ArtworkController): void {
    const { elements } = this;
    elements.toggle.addEventListener('click', () => void this.transport('toggle'));
    elements.previous.addEventListener('click', () => void this.transport('previous'));
    elements.next.addEventListener('click', () => void this.transport('next'));
    elements.refresh.addEventListener('click', () => void this.pollSessions());
    elements.sources.addEventListener('change', () => this.choosePlayer());
    installWindowControls({
      elements,
      state: this.state,
      host: this.host,
      showStatus: this.showStatus,
      pinUnavailable: this.texts.pinUnavailable,
    });
    this.settings.installHandlers(artwork);
    this.lookup.installHandlers();
    this.timing.install(this.environment.document);
    this.strip.install(elements.lyricStrip);
    this.stageSizeObserver = installWakers(this.environment.document, this.elements.stage, this.wakeFrames);
  }



  /**
   * Runs work the first frame needs none of once that frame is painted. The stage's module is
   * large and making its WebGL renderer takes a while: when the module came in before the first
   * frame, that frame waited for the renderer, and the window stayed empty up to 250 ms longer.
   */
  private afterFirstPaint(work: () => void): void {
    const { window } = this.environment;
    // A timer set in a frame's callback runs after that frame is painted.
    window.requestAnimationFrame(() => window.setTimeout(work, 0));
  }

  private loadStageInBackground(): void {
    this.environment.loadStage().then(
      ({ createLyricStage }) => {
        if (this.closing) return;
        this.stage = createLyricStage(this.elements.stage);
        this.settings.applyReducedMotion();
        this.wakeFrames();
      },
      () => this.elements.stage.setAttribute('data-rendering', 'fallback'),
    );
  }

  private leave(): void {
    this.closing = true;
    this.lyricView.stopObserving();
    this.stageSizeObserver?.disconnect();
    this.artwork?.dispose();
    this.sideLights?.dispose();
    this.stage?.dispose();
    this.settings.dispose();
  }
}

export function startShell(environment: ShellEnvironment): Shell {
  const shell = new Shell(environment);
  shell.start();
  return shell;
}
