import { defineConfig, loadEnv, type Plugin } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { svelteTesting } from '@testing-library/svelte/vite';
import { injectAnalytics } from './src/lib/analytics.ts';

function analytics(env: Record<string, string>): Plugin {
  return {
    name: 'corvane-analytics',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => injectAnalytics(html, env),
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), 'VITE_');
  return {
    plugins: [svelte(), svelteTesting(), analytics(env)],
    build: {
      outDir: 'build',
      emptyOutDir: true,
    },
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.ts', 'e2e/**/*.test.mjs'],
    },
  };
});
