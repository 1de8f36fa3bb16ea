import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { buildStageDecorations } from './decorations';
import { SideLightPainter } from './side-lights';

// jsdom lays nothing out and has no 2D canvas: the container gets a size, and each canvas a
// context that counts the times it was cleared for a new picture.
let paints = 0;

function fakeContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const gradient = { addColorStop: () => undefined };
  const made: Record<string, unknown> = {
    canvas,
    clearRect: () => {
      paints += 1;
    },
    createRadialGradient: () => gradient,
  };
  return new Proxy(made, {
    get: (target, name: string) => (name in target ? target[name] : () => undefined),
    set: () => true,
  }) as unknown as CanvasRenderingContext2D;
}

function stageWithLights(): { stage: HTMLElement; lights: HTMLElement } {
  const stage = document.createElement('div');
  stage.append(...buildStageDecorations(document));
  document.body.append(stage);
  const lights = stage.querySelector<HTMLElement>('.side-lights');
  if (lights === null) throw new Error('no side lights');
  Object.defineProperty(lights, 'clientWidth', { value: 1000 });
  Object.defineProperty(lights, 'clientHeight', { value: 500 });
  for (const part of stage.querySelectorAll<HTMLElement>('.side-light, .light-frame, .light-ellipse, .light-spark')) {
    part.style.width = '100px';
    part.style.height = '200px';
  }
  return { stage, lights };
}

beforeEach(() => {
  paints = 0;
  vi.useFakeTimers();
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return fakeContext(this);
  } as unknown as typeof HTMLCanvasElement.prototype.getContext);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

describe('the side lights painter', () => {
  test('gives each side a canvas and paints both once, and takes them away when done', () => {
    const { stage, lights } = stageWithLights();
    const painter = new SideLightPainter(window, lights, stage);
    expect(lights.querySelectorAll('canvas.side-light-canvas')).toHaveLength(2);
    expect(paints).toBe(2);
    painter.dispose();
    expect(lights.querySelectorAll('canvas')).toHaveLength(0);
  });

  test('looks again at each step only while the music plays, and repaints only what moved', async () => {
    const { stage, lights } = stageWithLights();
    const painter = new SideLightPainter(window, lights, stage);
    expect(vi.getTimerCount()).toBe(0);
    stage.setAttribute('data-playing', 'true');
    await vi.advanceTimersByTimeAsync(0);
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1000);
    // Nothing moved: no side was painted again.
    expect(paints).toBe(2);
    lights.querySelector<HTMLElement>('.side-light-left .light-ellipse')?.style.setProperty('transform', 'matrix(1, 0, 0, 1, 0, 4)');
    await vi.advanceTimersByTimeAsync(130);
    expect(paints).toBe(3);
    stage.setAttribute('data-playing', 'false');
    await vi.advanceTimersByTimeAsync(0);
    expect(vi.getTimerCount()).toBe(0);
    painter.dispose();
  });

  test('paints a new album colour even while paused', async () => {
    const { stage, lights } = stageWithLights();
    const painter = new SideLightPainter(window, lights, stage);
    lights.style.setProperty('--light-edge', 'rgba(200, 40, 90, 0.5)');
    stage.style.setProperty('--album-primary', '200, 40, 90');
    await vi.advanceTimersByTimeAsync(0);
    expect(paints).toBe(4);
    expect(vi.getTimerCount()).toBe(0);
    painter.dispose();
  });

  test('rests while the page is hidden and after it is disposed', async () => {
    const { stage, lights } = stageWithLights();
    const painter = new SideLightPainter(window, lights, stage);
    const hidden = vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
    stage.setAttribute('data-playing', 'true');
    await vi.advanceTimersByTimeAsync(0);
    expect(vi.getTimerCount()).toBe(0);
    hidden.mockReturnValue(false);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(vi.getTimerCount()).toBe(1);
    painter.dispose();
    expect(vi.getTimerCount()).toBe(0);
  });
});
