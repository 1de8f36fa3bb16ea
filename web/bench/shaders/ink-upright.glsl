// three.js's usual upload: flipped upright and un-premultiplied by the browser on the CPU.
vec4 inkAt(vec2 uv) {
  return texture2D(ink, uv);
}
