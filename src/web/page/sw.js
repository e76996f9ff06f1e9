'use strict';
// The page's service worker: it keeps a copy of every file of the page, so that the page starts
// again without the server (offline, or once installed). Each request goes to the server first,
// so that a new build is seen at once; when the server cannot be reached, the kept copy answers.
// Only the page's own folder is ever asked for or kept.

const CacheName = 'vormel-editor';
const PageFiles = [
  './',
  'index.html',
  'editor.css',
  'module-api.js',
  'map-view.js',
  'picker.js',
  'files.js',
  'editor.js',
  'vormel.js',
  'vormel.wasm',
  'vormel-simd.js',
  'vormel-simd.wasm',
  'manifest.webmanifest',
  'vormel-editor.svg',
];

const Folder = new URL('./', self.location).href;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(PageFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(Folder)) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CacheName).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) =>
    kept || Response.error())));
});
