// The index page: every map of the folder with its counts and small picture,
// asked for again every second, so that new zones and records show without
// a reload. Names reach the page only through textContent.
'use strict';

const listing = document.getElementById('maps');
const count = document.getElementById('count');
const problem = document.getElementById('problem');
const sections = new Map();  // key -> {section, heading, counts, image, version}

function plural(n, thing) {
  return n + ' ' + thing + (n === 1 ? '' : 's');
}

function sectionFor(map) {
  let entry = sections.get(map.key);
  if (!entry) {
    const section = document.createElement('section');
    const heading = document.createElement('h2');
    const counts = document.createElement('p');
    const link = document.createElement('a');
    const image = document.createElement('img');
    link.href = '/map?file=' + map.key;
    link.append(image);
    section.append(heading, counts, link);
    entry = {section, heading, counts, image, version: ''};
    sections.set(map.key, entry);
  }
  entry.heading.textContent = map.zone;
  entry.image.alt = 'Map of ' + map.zone;
  entry.counts.textContent = plural(map.segments, 'segment') + ', ' + plural(map.labels, 'label');
  const version = map.identity + '-' + map.size;
  if (entry.version !== version) {
    entry.version = version;
    entry.image.src = '/api/thumbnail?file=' + map.key + '&v=' + encodeURIComponent(version);
  }
  return entry.section;
}

async function refresh() {
  try {
    const response = await fetch('/api/maps', {cache: 'no-store'});
    if (!response.ok) throw new Error('the folder cannot be read');
    const {maps} = await response.json();
    const keys = new Set(maps.map((map) => map.key));
    for (const key of [...sections.keys()]) {
      if (!keys.has(key)) sections.delete(key);
    }
    listing.replaceChildren(...maps.map(sectionFor));
    count.textContent = plural(maps.length, 'zone');
    problem.hidden = true;
  } catch (error) {
    problem.textContent = 'The viewer does not answer (' + error.message + ').';
    problem.hidden = false;
  }
  setTimeout(refresh, 1000);
}

refresh();
