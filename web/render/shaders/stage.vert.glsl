// The plane's corners sit at x, y = ±1, already in clip space: no camera.
// With `ship` the quad's top leans back (larger w) and slides right, so the
// divide by w turns it into a trapezoid seen like a deck from the stern.
uniform float ship;

varying vec2 texUv;

void main() {
  texUv = uv;
  float depth = 1.0 + ship * position.y * 0.24;
  float x = position.x + ship * position.y * 0.13;
  float y = position.y * (1.0 - ship * 0.10);
  gl_Position = vec4(x, y, 0.0, depth);
}
