// The map page: one zone's records drawn on a canvas, top view, north up and
// east right, as cartrix-svg draws them; pan, zoom, a height band, labels on
// or off, a scale bar and the cursor's location. At /live it follows the
// zone that cartrix --follow files, with the pending records of the staging
// file, the player's arrow and trail. Data comes in incrementally: each
// request names the position the page has, and only what came after it is
// sent. Names and labels reach the screen only as textContent or canvas text.
'use strict';

const live = location.pathname === '/live';
const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d');
const zoneTitle = document.getElementById('zone');
const stateText = document.getElementById('state');
const cursorText = document.getElementById('cursor');
const labelsBox = document.getElementById('labels');
const followButton = document.getElementById('follow');
const band = {
  low: document.getElementById('low'), high: document.getElementById('high'),
  lowNumber: document.getElementById('low-number'), highNumber: document.getElementById('high-number'),
};

// As the pictures draw them.
const BACKGROUND = '#e8e4d8';
const STROKE_PIXELS = 1.5;
const DOT_PIXELS = 2.5;
const FONT_PIXELS = [12, 16, 20];
const HALO_SHARE = 0.25;
const PLAYER = '#d01818';
const TRAIL = 'rgba(40, 40, 40, 0.55)';

// The records of one file, as they came: chunks of flat segment arrays (nine
// numbers a segment) and of labels, plus the records of an unended last line,
// replaced with every answer.
class Records {
  constructor() { this.clear(); }
  clear() {
    this.position = null;
    this.segmentChunks = [];
    this.labels = [];
    this.unended = {segments: [], labels: []};
    this.segmentCount = 0;
  }
  take(answer) {
    if (answer.restart) this.clear();
    if (answer.segments.length > 0) {
      this.segmentChunks.push(answer.segments);
      this.segmentCount += answer.segments.length / 9;
    }
    for (const label of answer.labels) this.labels.push(label);
    this.unended = answer.unended;
    this.position = {identity: answer.identity, end: answer.end, head: answer.head};
  }
  query() {
    const p = this.position;
    if (!p) return '';
    return '&identity=' + encodeURIComponent(p.identity) + '&end=' + p.end +
           '&head=' + encodeURIComponent(p.head);
  }
  *chunks() {
    yield* this.segmentChunks;
    yield this.unended.segments;
  }
  allLabels() { return this.labels.concat(this.unended.labels); }
}

const zone = new Records();
const staging = new Records();
// The file's name as the index page put it into the link, still escaped: a
// name's bytes need not be UTF-8, so it is never decoded here.
function rawQuery(name) {
  for (const part of location.search.slice(1).split('&')) {
    const equals = part.indexOf('=');
    if (equals > 0 && part.slice(0, equals) === name) return part.slice(equals + 1);
  }
  return null;
}

let zoneKey = live ? null : rawQuery('file');
let status = null;  // the live status, at /live
const view = {centreAcross: 0, centreDown: 0, scale: 1, fitted: false};
let following = live;
let heights = {min: Infinity, max: -Infinity};
let drawQueued = false;
const timings = {firstFullDraw: null, loaded: false, draws: 0};

// The game's x grows toward the west and its z toward the south.
const across = (x) => -x;
const down = (z) => z;
function toScreen(x, z) {
  return [(across(x) - view.centreAcross) * view.scale + canvas.clientWidth / 2,
          (down(z) - view.centreDown) * view.scale + canvas.clientHeight / 2];
}
function toGame(px, py) {
  const a = (px - canvas.clientWidth / 2) / view.scale + view.centreAcross;
  const d = (py - canvas.clientHeight / 2) / view.scale + view.centreDown;
  return [-a, d];
}

function colourText(r, g, b) {
  return 'rgb(' + r + ',' + g + ',' + b + ')';
}

function haloFor(r, g, b) {
  return 299 * r + 587 * g + 114 * b > 150 * 1000 ? '#303030' : BACKGROUND;
}

function bandLimits() {
  const low = parseFloat(band.lowNumber.value);
  const high = parseFloat(band.highNumber.value);
  return [Number.isFinite(low) ? low : -Infinity, Number.isFinite(high) ? high : Infinity];
}

// Every coordinate the page holds, for the first fit and the height band.
function extent() {
  let minA = Infinity, maxA = -Infinity, minD = Infinity, maxD = -Infinity;
  let minH = Infinity, maxH = -Infinity;
  const add = (x, z, h) => {
    const a = across(x), d = down(z);
    if (a < minA) minA = a;
    if (a > maxA) maxA = a;
    if (d < minD) minD = d;
    if (d > maxD) maxD = d;
    if (h < minH) minH = h;
    if (h > maxH) maxH = h;
  };
  for (const records of [zone, staging]) {
    for (const s of records.chunks()) {
      for (let i = 0; i < s.length; i += 9) {
        add(s[i], s[i + 1], s[i + 2]);
        add(s[i + 3], s[i + 4], s[i + 5]);
      }
    }
    for (const l of records.allLabels()) add(l[0], l[1], l[2]);
  }
  if (status) for (const loc of status.locations) add(loc.point[0], loc.point[1], loc.point[2]);
  return {minA, maxA, minD, maxD, minH, maxH};
}

// The fit of the pictures: a margin of a twentieth of the longer side, and
// no less than 20 units across; the live map, which centres on the player,
// shows at least 100 units around them.
function fit() {
  const e = extent();
  if (!(e.minA <= e.maxA)) return;
  const span = Math.max(e.maxA - e.minA, e.maxD - e.minD, live ? 100 : 20) * 1.1;
  view.centreAcross = (e.minA + e.maxA) / 2;
  view.centreDown = (e.minD + e.maxD) / 2;
  view.scale = Math.min(canvas.clientWidth, canvas.clientHeight) / span;
  view.fitted = true;
}

function updateBand() {
  const e = extent();
  if (!(e.minH <= e.maxH)) return;
  const [low, high] = bandLimits();
  const wasLowest = !Number.isFinite(low) || low <= heights.min;
  const wasHighest = !Number.isFinite(high) || high >= heights.max;
  heights = {min: Math.min(heights.min, e.minH), max: Math.max(heights.max, e.maxH)};
  for (const slider of [band.low, band.high]) {
    slider.min = heights.min;
    slider.max = heights.max;
  }
  if (wasLowest) band.lowNumber.value = heights.min;
  if (wasHighest) band.highNumber.value = heights.max;
  band.low.value = band.lowNumber.value;
  band.high.value = band.highNumber.value;
}

// Segments that go on from one another's end in one colour are one path, as
// in the pictures. Points less than half a pixel from the last one drawn are
// passed over (the chain's last point is always drawn), and segments wholly
// beside the canvas are left out, so that a zone of a million segments draws
// as fast as what can be seen of it.
function drawSegments(records, low, high) {
  context.lineWidth = STROKE_PIXELS;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  const width = canvas.clientWidth, height = canvas.clientHeight;
  const w = width / 2, h = height / 2;
  const s = view.scale, ca = view.centreAcross, cd = view.centreDown;
  let colour = -1;
  let lastX = NaN, lastY = NaN;     // where the chain ends
  let drawnX = NaN, drawnY = NaN;   // the last point drawn
  let pending = false;              // the chain's end is not drawn yet
  const finish = () => {
    if (pending) context.lineTo(lastX, lastY);
    pending = false;
  };
  context.beginPath();
  for (const seg of records.chunks()) {
    for (let i = 0; i < seg.length; i += 9) {
      if (seg[i + 2] < low || seg[i + 2] > high || seg[i + 5] < low || seg[i + 5] > high) {
        finish();
        lastX = NaN;
        continue;
      }
      const c = (seg[i + 6] << 16) | (seg[i + 7] << 8) | seg[i + 8];
      if (c !== colour) {
        finish();
        if (colour >= 0) context.stroke();
        context.beginPath();
        context.strokeStyle = colourText(seg[i + 6], seg[i + 7], seg[i + 8]);
        colour = c;
        lastX = NaN;
      }
      const x1 = (-seg[i] - ca) * s + w, y1 = (seg[i + 1] - cd) * s + h;
      const x2 = (-seg[i + 3] - ca) * s + w, y2 = (seg[i + 4] - cd) * s + h;
      if ((x1 < -2 && x2 < -2) || (x1 > width + 2 && x2 > width + 2) ||
          (y1 < -2 && y2 < -2) || (y1 > height + 2 && y2 > height + 2)) {
        finish();
        lastX = NaN;
        continue;
      }
      if (x1 !== lastX || y1 !== lastY) {
        finish();
        context.moveTo(x1, y1);
        drawnX = x1;
        drawnY = y1;
      }
      if (Math.abs(x2 - drawnX) < 0.5 && Math.abs(y2 - drawnY) < 0.5) {
        pending = true;
      } else {
        context.lineTo(x2, y2);
        drawnX = x2;
        drawnY = y2;
        pending = false;
      }
      lastX = x2;
      lastY = y2;
    }
  }
  finish();
  if (colour >= 0) context.stroke();
}

function drawLabels(records, low, high) {
  const middle = canvas.clientWidth / 2;
  for (const [x, z, height, r, g, b, size, text] of records.allLabels()) {
    if (height < low || height > high) continue;
    const [px, py] = toScreen(x, z);
    context.fillStyle = colourText(r, g, b);
    context.beginPath();
    context.arc(px, py, DOT_PIXELS, 0, 2 * Math.PI);
    context.fill();
    const label = text.trim();
    if (!labelsBox.checked || label === '') continue;
    const font = FONT_PIXELS[size - 1];
    const onLeft = px > middle;
    context.font = font + 'px sans-serif';
    context.textAlign = onLeft ? 'end' : 'start';
    context.lineJoin = 'round';
    context.lineWidth = font * HALO_SHARE;
    context.strokeStyle = haloFor(r, g, b);
    const tx = onLeft ? px - 2 * DOT_PIXELS : px + 2 * DOT_PIXELS;
    context.strokeText(label, tx, py + 0.35 * font);
    context.fillText(label, tx, py + 0.35 * font);
  }
}

// The direction the player faces: the heading when the last report has one
// (degrees, 0 toward north, growing toward the west as the game's x does),
// else the direction of the last move; null when neither is known.
function facing(locations) {
  const last = locations[locations.length - 1];
  if (last.heading !== null && last.heading !== undefined) {
    const radians = last.heading * Math.PI / 180;
    return [-Math.sin(radians), -Math.cos(radians)];
  }
  for (let i = locations.length - 2; i >= 0; --i) {
    const [ax, ay] = toScreen(locations[i].point[0], locations[i].point[1]);
    const [bx, by] = toScreen(last.point[0], last.point[1]);
    const length = Math.hypot(bx - ax, by - ay);
    if (length > 0) return [(bx - ax) / length, (by - ay) / length];
  }
  return null;
}

function drawPlayer() {
  if (!status || status.locations.length === 0) return;
  const locations = status.locations;
  context.strokeStyle = TRAIL;
  context.lineWidth = 2;
  context.setLineDash([4, 4]);
  context.beginPath();
  locations.forEach((loc, i) => {
    const [px, py] = toScreen(loc.point[0], loc.point[1]);
    if (i === 0) context.moveTo(px, py); else context.lineTo(px, py);
  });
  context.stroke();
  context.setLineDash([]);
  const last = locations[locations.length - 1];
  const [px, py] = toScreen(last.point[0], last.point[1]);
  const direction = facing(locations);
  context.fillStyle = PLAYER;
  context.strokeStyle = '#ffffff';
  context.lineWidth = 2;
  context.beginPath();
  if (direction) {
    const [dx, dy] = direction;
    context.moveTo(px + dx * 14, py + dy * 14);
    context.lineTo(px - dx * 8 - dy * 8, py - dy * 8 + dx * 8);
    context.lineTo(px - dx * 4, py - dy * 4);
    context.lineTo(px - dx * 8 + dy * 8, py - dy * 8 - dx * 8);
    context.closePath();
  } else {
    context.arc(px, py, 7, 0, 2 * Math.PI);
  }
  context.stroke();
  context.fill();
}

// A bar of 1, 2 or 5 times a power of ten game units, about 100 pixels long.
function drawScaleBar() {
  const target = 100 / view.scale;
  const power = Math.pow(10, Math.floor(Math.log10(target)));
  const length = [1, 2, 5, 10].map((f) => f * power).find((l) => l >= target * 0.75) || power;
  const pixels = length * view.scale;
  const x = 16, y = canvas.clientHeight - 18;
  context.strokeStyle = '#222222';
  context.lineWidth = 2;
  context.beginPath();
  context.moveTo(x, y - 6);
  context.lineTo(x, y);
  context.lineTo(x + pixels, y);
  context.lineTo(x + pixels, y - 6);
  context.stroke();
  context.fillStyle = '#222222';
  context.font = '12px sans-serif';
  context.textAlign = 'start';
  context.fillText(length + (length === 1 ? ' unit' : ' units'), x + 4, y - 6);
}

function draw() {
  drawQueued = false;
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth, height = canvas.clientHeight;
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.fillStyle = BACKGROUND;
  context.fillRect(0, 0, width, height);
  const [low, high] = bandLimits();
  drawSegments(zone, low, high);
  drawSegments(staging, low, high);
  drawLabels(zone, low, high);
  drawLabels(staging, low, high);
  drawPlayer();
  drawScaleBar();
  timings.draws += 1;
  if (timings.loaded && timings.firstFullDraw === null) {
    // Reading a pixel back waits until the drawing is really on the canvas.
    context.getImageData(0, 0, 1, 1);
    timings.firstFullDraw = performance.now();
  }
}

function redraw() {
  if (!drawQueued) {
    drawQueued = true;
    requestAnimationFrame(draw);
  }
}

function centreOnPlayer() {
  if (!following || !status || status.locations.length === 0) return;
  const last = status.locations[status.locations.length - 1];
  view.centreAcross = across(last.point[0]);
  view.centreDown = down(last.point[1]);
}

function setFollowing(on) {
  following = on;
  followButton.classList.toggle('on', on);
  followButton.textContent = on ? 'Following' : 'Follow';
  if (on) centreOnPlayer();
  redraw();
}

async function fetchJson(url) {
  const response = await fetch(url, {cache: 'no-store'});
  if (response.status === 404) return null;
  if (!response.ok) throw new Error('status ' + response.status);
  return response.json();
}

async function loadZone() {
  if (!zoneKey) return false;
  const answer = await fetchJson('/api/map?file=' + zoneKey + zone.query());
  if (!answer) return false;
  zone.take(answer);
  return answer.restart || answer.segments.length + answer.labels.length > 0;
}

function showZone(name) {
  zoneTitle.textContent = name;
  document.title = name;
}

// The zone's name as the folder's list gives it.
async function nameZone() {
  const list = await fetchJson('/api/maps');
  const entry = list && list.maps.find((map) => map.key === zoneKey);
  showZone(entry ? entry.zone : 'No such map');
}

async function pollZone() {
  try {
    if (!timings.loaded) await nameZone();
    const changed = await loadZone();
    if (!view.fitted) fit();
    if (changed || !timings.loaded) {
      updateBand();
      timings.loaded = true;
      redraw();
    }
    stateText.textContent = zone.segmentCount + ' segments, ' + zone.labels.length + ' labels';
  } catch (error) {
    stateText.textContent = 'The viewer does not answer (' + error.message + ')';
  }
  setTimeout(pollZone, 1000);
}

async function pollLive() {
  try {
    const answer = await fetchJson('/api/live?' + staging.query().slice(1));
    if (!answer || !answer.live) {
      stateText.textContent = 'cartrix --follow does not run in this folder';
      if (zoneKey === null) showZone('No live map');
    } else {
      if (answer.zoneFileKey !== zoneKey || (status && status.zone !== answer.zone)) {
        zoneKey = answer.zoneFileKey;
        zone.clear();
        view.fitted = false;
        heights = {min: Infinity, max: -Infinity};
        band.lowNumber.value = '';
        band.highNumber.value = '';
      }
      status = answer;
      showZone(answer.zone);
      if (answer.staging) staging.take(answer.staging); else staging.clear();
      await loadZone();
      if (!view.fitted) fit();
      updateBand();
      centreOnPlayer();
      timings.loaded = true;
      stateText.textContent = (answer.following ? 'following ' : 'stopped following ') + answer.log +
          (answer.drawing !== 'none' ? ', drawing ' + answer.drawing : '');
      redraw();
    }
  } catch (error) {
    stateText.textContent = 'The viewer does not answer (' + error.message + ')';
  }
  setTimeout(pollLive, 500);
}

// Panning and zooming.
function panBy(dx, dy) {
  view.centreAcross -= dx / view.scale;
  view.centreDown -= dy / view.scale;
  if (following) setFollowing(false);
  redraw();
}

function zoomAt(factor, px, py) {
  const [x, z] = toGame(px, py);
  view.scale *= factor;
  const [x2, z2] = toGame(px, py);
  view.centreAcross += across(x) - across(x2);
  view.centreDown += down(z) - down(z2);
  redraw();
}

let drag = null;
canvas.addEventListener('pointerdown', (event) => {
  drag = {x: event.clientX, y: event.clientY};
  canvas.setPointerCapture(event.pointerId);
  canvas.classList.add('dragging');
  canvas.focus();
});
canvas.addEventListener('pointermove', (event) => {
  const box = canvas.getBoundingClientRect();
  const [x, z] = toGame(event.clientX - box.left, event.clientY - box.top);
  cursorText.textContent = 'x ' + x.toFixed(2) + ', z ' + z.toFixed(2);
  if (!drag) return;
  panBy(event.clientX - drag.x, event.clientY - drag.y);
  drag = {x: event.clientX, y: event.clientY};
});
canvas.addEventListener('pointerup', () => {
  drag = null;
  canvas.classList.remove('dragging');
});
canvas.addEventListener('pointerleave', () => { cursorText.textContent = ''; });
canvas.addEventListener('wheel', (event) => {
  event.preventDefault();
  const box = canvas.getBoundingClientRect();
  zoomAt(Math.pow(1.0015, -event.deltaY), event.clientX - box.left, event.clientY - box.top);
}, {passive: false});
document.addEventListener('keydown', (event) => {
  if (event.target instanceof HTMLInputElement) return;
  const step = 60;
  const keys = {
    ArrowLeft: () => panBy(step, 0), ArrowRight: () => panBy(-step, 0),
    ArrowUp: () => panBy(0, step), ArrowDown: () => panBy(0, -step),
    '+': () => zoomAt(1.25, canvas.clientWidth / 2, canvas.clientHeight / 2),
    '=': () => zoomAt(1.25, canvas.clientWidth / 2, canvas.clientHeight / 2),
    '-': () => zoomAt(0.8, canvas.clientWidth / 2, canvas.clientHeight / 2),
  };
  if (keys[event.key]) {
    event.preventDefault();
    keys[event.key]();
  }
});

// The height band: sliders and typed bounds move together.
function bandInput(source, target) {
  source.addEventListener('input', () => {
    target.value = source.value;
    redraw();
  });
}
bandInput(band.low, band.lowNumber);
bandInput(band.high, band.highNumber);
bandInput(band.lowNumber, band.low);
bandInput(band.highNumber, band.high);
labelsBox.addEventListener('change', redraw);
followButton.addEventListener('click', () => setFollowing(true));
window.addEventListener('resize', redraw);

// What the browser tests read.
window.cartrixView = {
  toScreen, timings,
  zone: () => zoneTitle.textContent,
  player: () => {
    if (!status || status.locations.length === 0) return null;
    const last = status.locations[status.locations.length - 1];
    return toScreen(last.point[0], last.point[1]);
  },
  sequence: () => (status ? status.sequence : null),
};

if (live) {
  followButton.hidden = false;
  setFollowing(true);
  showZone('Live map');
  pollLive();
} else {
  showZone('Map');
  pollZone();
}
