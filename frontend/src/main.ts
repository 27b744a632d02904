import { mount } from 'svelte';
import App from './App.svelte';
import './app.css';

const target = document.getElementById('app')!;
mount(App, { target, props: { path: window.location.pathname } });
