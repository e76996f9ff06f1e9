// Reads the PNGs vormel-map writes (8-bit RGB or RGBA, or indexed colour at 1 to 8 bits, without
// interlacing) into RGBA pixels, so that the page's canvases can be compared with the command
// line's pictures pixel for pixel.

import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

const Channels = { 2: 3, 3: 1, 6: 4 };

export function decodePng(file) {
  let offset = 8;
  let header = null;
  let palette = null;
  let alphas = null;
  const data = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString('latin1', offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
        colourType: body[9], interlaced: body[12] !== 0 };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      alphas = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const { width, height, depth, colourType } = header;
  const channels = Channels[colourType];
  if (!channels || header.interlaced || (colourType !== 3 && depth !== 8)) {
    throw new Error(`PNG of colour type ${colourType} at ${depth} bits is not read here`);
  }
  const bits = channels * depth;
  const step = Math.max(1, bits >> 3);  // the filters' distance to the byte on the left
  const stride = Math.ceil((width * bits) / 8);
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= step ? rows[y * stride + x - step] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
      rows[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = 4 * (y * width + x);
      if (colourType === 3) {
        const bit = x * depth;
        const byte = rows[y * stride + (bit >> 3)];
        const index = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgba, out, 3 * index, 3 * index + 3);
        rgba[out + 3] = alphas && index < alphas.length ? alphas[index] : 255;
      } else {
        const at = y * stride + x * channels;
        rows.copy(rgba, out, at, at + 3);
        rgba[out + 3] = channels === 4 ? rows[at + 3] : 255;
      }
    }
  }
  return { width, height, rgba };
}
