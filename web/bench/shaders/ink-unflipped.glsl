// Un-premultiplied by the browser but left top row first, so the program flips v.
vec4 inkAt(vec2 uv) {
  return texture2D(ink, vec2(uv.x, 1.0 - uv.y));
}
